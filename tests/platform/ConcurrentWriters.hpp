// Writers in parallel on one key of the POSIX layer's settings file: each
// change locks, reads, writes aside and renames, so none is lost.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/System.hpp"

// Two threads set 30 values each under the key (made first); all 60 must
// be there afterwards.
inline void ExpectConcurrentWritersLoseNothing(const std::string& keyPath) {
  ASSERT_TRUE(sys::RegistryKey::Create(keyPath));
  constexpr int kPerThread = 30;
  auto writeMany = [&keyPath](int thread) {
    auto key = sys::RegistryKey::Open(keyPath);
    ASSERT_TRUE(key);
    for (int i = 0; i < kPerThread; ++i) {
      EXPECT_TRUE(key->SetString("t" + std::to_string(thread) + "-" + std::to_string(i), std::to_string(i)));
    }
  };
  std::thread first(writeMany, 1);
  std::thread second(writeMany, 2);
  first.join();
  second.join();
  auto key = sys::RegistryKey::Open(keyPath);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueNames().size(), 2u * kPerThread);
}
