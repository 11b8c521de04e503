// A scratch folder for one test, with helpers to put small fixture files in it.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Returns the full path of `name` inside the folder.
  std::string Path(const std::string& name) const;
  // Writes `content` to `name` inside the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Returns the whole content of the file at `path`, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Writes `content` to the file at `path`, made or emptied first; throws when it cannot.
void WriteFileBytes(const std::string& path, const std::string& content);
