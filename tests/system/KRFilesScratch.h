// Helpers of the file, path and shared-memory tests: a scratch folder with
// ways to fill it, and direct system calls to prepare what the library must
// cope with.
#pragma once

#include <krCoreLib/core/CKRString.h>

#include "KRScratchFolder.h"
#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class CKRFilesScratch : public CKRScratchFolder {
public:
  // The path of a name inside the folder ("" for the folder itself).
  std::string Native(const std::string& name = "") const { return name.empty() ? Root() : Path(name); }
  CKRString Wide(const std::string& name = "") const { return CKRString::FromUtf8(Native(name)); }

  void WriteFile(const std::string& name, const std::string& content) const {
    const int fd = ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
  }
  void MakeLink(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), Native(name).c_str()), 0) << name;
  }
  void MakePipe(const std::string& name) const { ASSERT_EQ(::mkfifo(Native(name).c_str(), 0600), 0) << name; }
  // A sparse file of `size` bytes.
  void MakeSparse(const std::string& name, off_t size) const {
    WriteFile(name, "");
    std::filesystem::resize_file(Native(name), std::uintmax_t(size));
  }
  // Makes each entry with the folders above it: a folder where the name ends
  // in "/", else a file holding its own name.
  void Make(std::initializer_list<std::string> names) const {
    for (const std::string& name : names) {
      std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
      if (name.back() != '/')
        WriteFile(name, name);
    }
  }
};

// Paths every file service must refuse, made inside `scratch`.
inline std::vector<std::pair<const char*, CKRString>> KRBadPaths(const CKRFilesScratch& scratch) {
  scratch.Make({"bad-folder/"});
  scratch.MakePipe("bad-pipe");
  scratch.MakeLink(scratch.Native("bad-gone"), "bad-dangling");
  return {{"empty", CKRString()},
          {"overlong", scratch.Wide() + L"/" + CKRString(5000, L'a')},
          {"lone surrogate", CKRString(L"/tmp/") + wchar_t(0xD800)},
          {"missing folder", scratch.Wide("no/such/file")},
          {"directory", scratch.Wide("bad-folder")},
          {"pipe without a writer", scratch.Wide("bad-pipe")},
          {"dangling link", scratch.Wide("bad-dangling")}};
}

// A name no other test process uses at the same time.
inline CKRString KRUniqueName(const wchar_t* what) {
  return CKRString::Formatted(L"krFilesTest-%s-%d-%u", what, int(::getpid()), KRTestSeed());
}

// A file's content, read without the library.
inline std::string KRLoadText(const CKRString& path) {
  std::ifstream file(path.ToUtf8(), std::ios::binary);
  return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<unreadable>";
}

// Number of open descriptors of this process (with the one that lists them).
inline int KROpenDescriptorCount() {
  using std::filesystem::directory_iterator;
  return int(std::distance(directory_iterator("/proc/self/fd"), directory_iterator()));
}

// Starts `body` in a forked child that ends with _exit(body()); -1 on failure.
template <typename Body>
pid_t KRStartChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(body());
  return child;
}

// Waits for a child: its exit status, or -1 when it did not exit normally.
inline int KRWaitChild(pid_t child) {
  int status = -1;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child and returns its exit status.
template <typename Body>
int KRRunInChild(Body body) {
  return KRWaitChild(KRStartChild(body));
}

// Runs one (usually disabled) test of `program`, a copy of this program, in
// a fresh process: 0 when it passed.
inline int KRRunTestProgram(const std::string& program, const char* test) {
  const std::string filter = std::string("--gtest_filter=") + test;
  return KRRunInChild([&] {
    const char* arguments[] = {program.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(), nullptr};
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, 1);
    ::execv(program.c_str(), const_cast<char* const*>(arguments));
    return 99;
  });
}

// The second user of the tests that need one: "nobody" (65534), which owns
// nothing of the tests.
inline constexpr uid_t kKRAnotherUser = 65534;
// Whether the tests can give files to that user: only root can, and only
// for others do file permissions bind.
inline bool KRCanActAsAnotherUser() {
  return ::geteuid() == 0;
}
