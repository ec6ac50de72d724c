/*
 * Runs the file layer against real files, pipes and processes. The tests about creating and
 * replacing files loop over a table of two writers, so the usual path and its fallback are held to
 * the same results. What changes signal handling or ends the process runs in a forked child, and
 * the parent judges it by the child's exit code or ending signal. Gathering writes go through a
 * pipe that a second thread drains, and the remaining tests cover size limits, unreadable inputs
 * and file identity.
 */
#include "common/file_io.h"

#include "tests/test_support.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The two ways of writing a file whole: the usual one, and the fallback for
// file systems without unnamed temporary files.
struct writer {
  // Shown by SCOPED_TRACE, so a failure inside a loop names the writer it came from.
  const char* what;
  bool (*write)(const std::string& name, std::span<const std::string_view> pieces);
};

// Where the file system has no unnamed temporary files, write_file_atomically itself turns to the
// fallback, and both table entries then exercise the same path.
bool write_usual(const std::string& name, std::span<const std::string_view> pieces) {
  return write_file_atomically(name, pieces);
}

const writer writers[] = {{"unnamed temporary", write_usual},
                          {"named temporary", write_file_through_named_temporary}};

// The span covers the parameter `text` itself, which lives until the write has returned.
bool write_text(const writer& w, const fs::path& name, std::string_view text) {
  return w.write(name.string(), std::span<const std::string_view>(&text, 1));
}

}  // namespace

TEST(FileIo, WritesAllPiecesAndReplacesAnExistingFileLeavingNoTemporary) {
  for (const writer& w : writers) {
    SCOPED_TRACE(w.what);
    scratch_dir dir;
    std::string name = (dir.path / "out.txt").string();
    // The target does not exist yet, so the unnamed writer links it in directly; the second write
    // meets EEXIST and goes through replace_with_unnamed. The old text is longer than the new one,
    // so a write in place would leave a visible tail.
    ASSERT_TRUE(write_text(w, name, "old contents that are longer"));
    // An empty piece must add nothing, and a NUL must not end the contents: 1 + 0 + 3 + 2 = 6
    // bytes. The last view needs its explicit length because a plain literal would stop at the
    // NUL.
    const std::string_view pieces[] = {"a", "", "bc\n", std::string_view("\0d", 2)};
    ASSERT_TRUE(w.write(name, std::span<const std::string_view>(pieces)));
    EXPECT_EQ(read_file(name), std::string("abc\n\0d", 6));
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"out.txt"});
  }
}

TEST(FileIo, ALeftoverTemporaryFileIsNeitherUsedNorRemoved) {
  for (const writer& w : writers) {
    SCOPED_TRACE(w.what);
    scratch_dir dir;
    fs::path name = dir.path / "frame.POV";
    write_file(dir.path / ".frame.POV.travoy-tmp", "left over");
    ASSERT_TRUE(write_text(w, name, "new"));
    EXPECT_EQ(read_file(name), "new");
    ASSERT_TRUE(write_text(w, name, "newer"));  // replacing takes a hidden name too
    EXPECT_EQ(read_file(name), "newer");
    EXPECT_EQ(read_file(dir.path / ".frame.POV.travoy-tmp"), "left over");
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{".frame.POV.travoy-tmp", "frame.POV"}));
  }
}

TEST(FileIo, NewFilesGetTheUsualPermissions) {
  for (const writer& w : writers) {
    SCOPED_TRACE(w.what);
    scratch_dir dir;
    // The umask belongs to the whole process; fixing it at 022 makes the expected mode 0666 & ~022
    // = 0644 wherever the test runs.
    mode_t old_mask = ::umask(022);
    fs::path name = dir.path / "f";
    ASSERT_TRUE(write_text(w, name, "x"));
    write_file(dir.path / ".g.travoy-tmp", "taken");
    ASSERT_TRUE(write_text(w, dir.path / "g", "y"));
    ::umask(old_mask);
    EXPECT_EQ(fs::status(dir.path / "g").permissions(), fs::status(name).permissions());
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
}

TEST(FileIo, FailsWithoutTraceWhenTheFileCannotBeWritten) {
  for (const writer& w : writers) {
    SCOPED_TRACE(w.what);
    scratch_dir dir;
    // A missing directory gives ENOENT, which does not count as a lack of unnamed temporaries, so
    // the usual writer fails without trying the fallback.
    EXPECT_FALSE(write_text(w, dir.path / "missing" / "f", "x"));
    fs::create_directory(dir.path / "taken");
    // Here the contents are written in full and only the final rename over the directory fails, so
    // the hidden name has to be unlinked again.
    EXPECT_FALSE(write_text(w, dir.path / "taken", "x"));
    EXPECT_TRUE(fs::is_directory(dir.path / "taken"));
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"taken"});
  }
}

namespace {

// Runs `child` in a forked process and returns its wait status.
template <typename F>
int wait_status_of_child(F child) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // A child that reports a verdict calls _exit itself; returning counts as success. _exit also
    // keeps the child from flushing output buffers copied from the parent.
    child();
    ::_exit(0);
  }
  return wait_for_child(pid).value();
}

}  // namespace

// Everything written to a pipe by `write`, read back by a second thread while
// it writes, so writes larger than the pipe's buffer come back in parts.
std::string through_pipe(const std::function<bool(int)>& write) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  std::string read_back;
  // The reader must already run during the write: a pipe holds only a limited amount, and a larger
  // write would block for good.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      read_back.append(buffer, static_cast<std::size_t>(got));
    }
  });
  // An expectation rather than an assertion, so that after a failure the pipe is still closed and
  // the thread joined.
  EXPECT_TRUE(write(ends[1]));
  ::close(ends[1]);
  // The reader stops only at end of file, so the write end has to be closed before this join.
  // After it, `read_back` has no other user.
  reader.join();
  ::close(ends[0]);
  return read_back;
}

TEST(FileIo, WriteAllWritesEveryByteOfOnePieceOrOfMorePiecesThanOneWriteTakes) {
  const std::string big(1 << 20, 'p');
  EXPECT_EQ(through_pipe([&](int fd) { return write_all(fd, big); }), big);

  // More pieces than one gathering write takes, empty ones among them.
  std::vector<std::string> texts;
  // With an IOV_MAX of 1024 this makes 3072 texts, 439 of them empty. The 2633 others need at
  // least three writes: 1024, 1024 and 585 entries.
  for (int i = 0; i < 3 * IOV_MAX; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i));
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string whole;
  for (const std::string& t : texts) whole += t;
  EXPECT_EQ(through_pipe([&](int fd) { return write_all(fd, pieces); }), whole);
}

TEST(FileIo, WriteAllFailsWithTheWritesErrno) {
  int status = wait_status_of_child([] {
    // With the default action, writing to a pipe without a reader would kill the child before
    // write_all could return EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(2);
    ::close(ends[0]);
    const bool one = write_all(ends[1], "lost");
    // errno is looked at before the next write can change it. One piece goes through write(2), two
    // through writev(2), and both must report EPIPE.
    const bool one_failed_as_expected = !one && errno == EPIPE;
    const std::string_view pieces[] = {"a", "b"};
    const bool more = write_all(ends[1], pieces);
    ::_exit(one_failed_as_expected && !more && errno == EPIPE ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FileIo, ASignalWhileANamedTemporaryIsWrittenRemovesItAndEndsTheProcessByThatSignal) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  // 128 MiB in pieces of 128 KiB: long enough to write that the signal comes
  // while the temporary file exists.
  const std::string block(128 << 10, 'x');
  // Every view refers to the same block, so the 128 MiB cost only 128 KiB of text.
  const std::vector<std::string_view> pieces(1024, block);
  for (int signal_number : signals) {
    SCOPED_TRACE(signal_number);
    scratch_dir dir;
    const fs::path target = dir.path / "big";
    const fs::path temporary = dir.path / ".big.travoy-tmp";
    pid_t pid = ::fork();
    if (pid == 0) {
      // SIGQUIT dumps core by default; a limit of zero prevents that.
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      remove_temporaries_on_signals();
      write_file_through_named_temporary(target.string(), pieces);
      ::_exit(0);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(temporary) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(pid, signal_number);
    std::optional<int> waited = wait_for_child(pid);
    ASSERT_TRUE(waited.has_value());
    const int status = *waited;
    // This holds only if the handler raises the signal again under its default action; a handler
    // that called exit would show as a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{})
        << "the temporary or the target was left";
  }
}

TEST(FileIo, ASignalIgnoredAtTheStartStaysIgnored) {
  int status = wait_status_of_child([] {
    std::signal(SIGHUP, SIG_IGN);
    remove_temporaries_on_signals();
    struct sigaction hangup {
    }, terminate{};
    ::sigaction(SIGHUP, nullptr, &hangup);
    ::sigaction(SIGTERM, nullptr, &terminate);
    // SIGTERM is checked too, because otherwise installing no handler at all would pass.
    bool as_expected = hangup.sa_handler == SIG_IGN && terminate.sa_handler != SIG_DFL &&
                       terminate.sa_handler != SIG_IGN;
    ::_exit(as_expected ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FileIo, AWholeFileLongerThanTheLimitIsOutOfMemory) {
  scratch_dir dir;
  fs::path name = dir.path / "in";
  write_file(name, "12345");
  // For a limit of 5 up to 6 bytes are asked for and 5 arrive, which is accepted; for a limit of 4
  // the fifth byte arrives and gives the file away as too long.
  EXPECT_EQ(read_whole_file(name.string(), 5), "12345");
  EXPECT_THROW(read_whole_file(name.string(), 4), std::bad_alloc);
  EXPECT_THROW(read_whole_file("/dev/zero", 1 << 20), std::bad_alloc);  // never ends
  EXPECT_EQ(read_file_prefix(name.string(), 4), "1234");
  // The limit is an eighth of physical memory, so this expects a machine with more than 512 MiB.
  EXPECT_GT(input_size_limit(), std::size_t{64} << 20);
}

TEST(FileIo, ReadsWholeFilesAndPrefixesAndRefusesDirectoriesAndMissingFiles) {
  scratch_dir dir;
  std::string name = (dir.path / "in").string();
  ASSERT_TRUE(write_file_atomically(name, std::string("ab\0cd", 5)));
  EXPECT_EQ(read_whole_file(name), std::string("ab\0cd", 5));
  EXPECT_EQ(read_file_prefix(name, 3), std::string("ab\0", 3));
  EXPECT_EQ(read_whole_file((dir.path / "nothing").string()), std::nullopt);
  // Opening a directory for reading succeeds; it is the read that fails.
  EXPECT_EQ(read_whole_file(dir.path.string()), std::nullopt);
}

TEST(FileIo, SameFileFollowsIdentityForExistingFilesAndNamesForMissingOnes) {
  scratch_dir dir;
  fs::create_directory(dir.path / "sub");
  std::string file = (dir.path / "sub" / "f").string();
  ASSERT_TRUE(write_file_atomically(file, "x"));
  fs::create_hard_link(file, dir.path / "link");
  fs::create_directory_symlink(dir.path / "sub", dir.path / "alias");
  auto same_name = [](const std::string& a, const std::string& b) {
    return same_file(locate_file(a), locate_file(b));
  };

  EXPECT_TRUE(same_name(file, (dir.path / "link").string()));
  EXPECT_TRUE(same_name(file, (dir.path / "sub" / ".." / "sub" / "f").string()));
  // Neither file exists, so the final names are compared and then the directories by device and
  // inode, which makes the symbolic link and its target equal.
  EXPECT_TRUE(
      same_name((dir.path / "alias" / "new").string(), (dir.path / "sub" / "new").string()));
  EXPECT_FALSE(
      same_name((dir.path / "sub" / "new").string(), (dir.path / "sub" / "other").string()));
  // When just one of the two exists they are different, whatever their directories.
  EXPECT_FALSE(same_name(file, (dir.path / "sub" / "new").string()));
  // Here even the directories are missing, which leaves only the names as given to compare.
  EXPECT_TRUE(same_name("no/such/dir/x", "no/such/dir/x"));
}
