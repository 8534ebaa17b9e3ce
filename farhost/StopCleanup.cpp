#include "farhost/StopCleanup.hpp"

#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

namespace farhost {

namespace {

std::mutex guard;
std::filesystem::path registered;

void RemoveRegistered() {
  const std::lock_guard<std::mutex> lock(guard);
  if (registered.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(registered, ec);
  registered.clear();
}

#ifdef _WIN32

BOOL WINAPI OnConsoleStop(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) RemoveRegistered();
  return FALSE;  // the default handling ends the process
}

void Install() { SetConsoleCtrlHandler(OnConsoleStop, TRUE); }

#else

// The handler only passes the signal's number down a pipe; a thread of
// its own removes the folder outside the handler and ends the process with
// the signal's default action.
int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  const ssize_t written = ::write(stopPipe[1], &number, 1);
  static_cast<void>(written);
}

void Install() {
  if (::pipe(stopPipe) != 0) return;
  std::thread([] {
    unsigned char number = 0;
    while (::read(stopPipe[0], &number, 1) != 1) {
    }
    RemoveRegistered();
    std::signal(number, SIG_DFL);
    std::raise(number);
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

#endif

}  // namespace

void RemoveWhenStopped(const std::filesystem::path& folder) {
  static std::once_flag installed;
  std::call_once(installed, Install);
  const std::lock_guard<std::mutex> lock(guard);
  registered = folder;
}

void ForgetWhenStopped() {
  const std::lock_guard<std::mutex> lock(guard);
  registered.clear();
}

}  // namespace farhost
