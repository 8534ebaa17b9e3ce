// What far2l's viewer is shown of a file the product views: the product's
// files (the command tool's logs) are texts of the OEM code page, which the
// classic host's viewer shows as they are, while far2l's viewer reads UTF-8.
#pragma once

#include <optional>
#include <string>

namespace f2l {

// A UTF-8 copy of an OEM text file, under the file's own name in a folder
// of its own in $TMPDIR; removed with the object (far2l's viewer is modal).
class ViewerCopy {
 public:
  // nullopt when the file cannot be read or the copy cannot be written:
  // far2l then opens the file itself.
  static std::optional<ViewerCopy> Of(const std::string& file);
  ViewerCopy(ViewerCopy&& other) noexcept;
  ViewerCopy& operator=(ViewerCopy&&) = delete;
  ViewerCopy(const ViewerCopy&) = delete;
  ViewerCopy& operator=(const ViewerCopy&) = delete;
  ~ViewerCopy();

  const std::string& File() const { return file_; }

 private:
  ViewerCopy(std::string folder, std::string file) : folder_(std::move(folder)), file_(std::move(file)) {}
  std::string folder_;
  std::string file_;
};

}  // namespace f2l
