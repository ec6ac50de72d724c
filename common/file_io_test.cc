#include "common/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct temp_dir {
  temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "travoy-io-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~temp_dir() { fs::remove_all(path); }
  fs::path path;
};

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(FileIo, WritesAllPiecesAndReplacesAnExistingFileLeavingNoTemporary) {
  temp_dir dir;
  std::string name = (dir.path / "out.txt").string();
  ASSERT_TRUE(write_file_atomically(name, "old contents that are longer"));
  const std::string_view pieces[] = {"a", "", "bc\n", std::string_view("\0d", 2)};
  ASSERT_TRUE(write_file_atomically(name, pieces));
  EXPECT_EQ(contents(name), std::string("abc\n\0d", 6));
  EXPECT_EQ(fs::directory_iterator(dir.path)->path().filename(), "out.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(FileIo, ALeftoverTemporaryFileIsNeitherUsedNorRemoved) {
  temp_dir dir;
  std::string name = (dir.path / "frame.POV").string();
  std::ofstream(dir.path / ".frame.POV.travoy-tmp") << "left over";
  ASSERT_TRUE(write_file_atomically(name, "new"));
  EXPECT_EQ(contents(name), "new");
  EXPECT_EQ(contents(dir.path / ".frame.POV.travoy-tmp"), "left over");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(FileIo, NewFilesGetTheUsualPermissions) {
  temp_dir dir;
  mode_t old_mask = ::umask(022);
  std::string name = (dir.path / "f").string();
  ASSERT_TRUE(write_file_atomically(name, "x"));
  std::ofstream(dir.path / ".g.travoy-tmp") << "taken";
  ASSERT_TRUE(write_file_atomically((dir.path / "g").string(), "y"));
  ::umask(old_mask);
  EXPECT_EQ(fs::status(dir.path / "g").permissions(), fs::status(name).permissions());
  EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST(FileIo, FailsWithoutTraceWhenTheFileCannotBeWritten) {
  temp_dir dir;
  EXPECT_FALSE(write_file_atomically((dir.path / "missing" / "f").string(), "x"));
  fs::create_directory(dir.path / "taken");
  EXPECT_FALSE(write_file_atomically((dir.path / "taken").string(), "x"));
  EXPECT_TRUE(fs::is_directory(dir.path / "taken"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(FileIo, ReadsWholeFilesAndPrefixesAndRefusesDirectoriesAndMissingFiles) {
  temp_dir dir;
  std::string name = (dir.path / "in").string();
  ASSERT_TRUE(write_file_atomically(name, std::string("ab\0cd", 5)));
  EXPECT_EQ(read_whole_file(name), std::string("ab\0cd", 5));
  EXPECT_EQ(read_file_prefix(name, 3), std::string("ab\0", 3));
  EXPECT_EQ(read_whole_file((dir.path / "nothing").string()), std::nullopt);
  EXPECT_EQ(read_whole_file(dir.path.string()), std::nullopt);
}

TEST(FileIo, SameFileFollowsIdentityForExistingFilesAndNamesForMissingOnes) {
  temp_dir dir;
  fs::create_directory(dir.path / "sub");
  std::string file = (dir.path / "sub" / "f").string();
  ASSERT_TRUE(write_file_atomically(file, "x"));
  fs::create_hard_link(file, dir.path / "link");
  fs::create_directory_symlink(dir.path / "sub", dir.path / "alias");

  EXPECT_TRUE(same_file(file, (dir.path / "link").string()));
  EXPECT_TRUE(same_file(file, (dir.path / "sub" / ".." / "sub" / "f").string()));
  EXPECT_TRUE(same_file((dir.path / "alias" / "new").string(), (dir.path / "sub" / "new").string()));
  EXPECT_FALSE(same_file((dir.path / "sub" / "new").string(), (dir.path / "sub" / "other").string()));
  EXPECT_FALSE(same_file(file, (dir.path / "sub" / "new").string()));
  EXPECT_TRUE(same_file("no/such/dir/x", "no/such/dir/x"));
}

TEST(FileIo, DropsCarriageReturnsOnlyBeforeLineFeeds) {
  EXPECT_EQ(without_carriage_returns("a\r\nb\r\n"), "a\nb\n");
  EXPECT_EQ(without_carriage_returns("a\rb\r"), "a\rb\r");
  EXPECT_EQ(without_carriage_returns("\r\r\n"), "\r\n");
  EXPECT_EQ(without_carriage_returns(""), "");
}
