// Where "tovrel process" puts its output: a device is written into and an unusable kind of file
// refused, never replaced; an existing file is replaced whole, keeping its permissions, through
// its symbolic links, and never against the user's own rights; an empty input gives a file that
// reads back or none; a disk that fills up before the end, or a flush, close or rename that
// fails, is an error that leaves nothing new behind. Every case checks the exit status, the
// message and what is on disk afterwards.

#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

mode_t kindOf(const std::string& path)
{
  struct stat status
  {
  };
  return stat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const std::string& path)
{
  struct stat status
  {
  };
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class OutputFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (tovrelBundle().empty())
      GTEST_SKIP() << "the build has no Tovrel bundle";
    input = TestAudio::noise(48000, 2, 96000, 0.5);
    input.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    input.write(folder.file("in.wav"));
    input = TestAudio::read(folder.file("in.wav"));
  }

  // The plug-in's own switch at 0 copies the input, so that what is written is known.
  ToolResult process(const std::string& out, const ToolOptions& options = {},
                     const std::string& in = "in.wav")
  {
    return runTovrel({"process", folder.file(in), out, "--plugin", tovrelBundle(), "--set", "8=0"},
                     options);
  }

  static void expectError(const ToolResult& result, const std::string& message)
  {
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("tovrel process: ")) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos)
        << "wanted: " << message << "\nsaid: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }

  void expectTheInput(const std::string& path) const
  {
    const TestAudio written = TestAudio::read(path);
    EXPECT_EQ(written.samples, input.samples) << path;
  }

  ScratchFolder folder;
  TestAudio input;
};

} // namespace

TEST_F(OutputFiles, ADeviceIsWrittenIntoAndOtherKindsOfFileAreRefusedNeverReplaced)
{
  // Root could replace the system's own devices if the tool went wrong: it gets copies.
  const auto device = [&](const std::string& name, unsigned minor)
  {
    const std::string copy = folder.file(name);
    if (geteuid() == 0 && mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0)
    {
      const int fd = open(copy.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0)
      {
        close(fd);
        return copy;
      }
      unlink(copy.c_str());
    }
    return "/dev/" + name;
  };
  const std::string null = device("null", 3);
  const std::string full = device("full", 7);
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string socketPath = folder.file("socket");
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(s);
  fs::create_directory(folder.file("folder"));
  fs::create_symlink(null, folder.file("null-link"));

  const struct
  {
    std::string out;
    int exitCode;
    std::string message;
    mode_t kind;
  } cases[] = {
      {null, 0, "", S_IFCHR},
      {folder.file("null-link"), 0, "", S_IFCHR},
      {full, 1, "cannot write " + full + ": No space left on device", S_IFCHR},
      {fifo, 1, "cannot write " + fifo + ": it is a named pipe", S_IFIFO},
      {socketPath, 1, "cannot write " + socketPath + ": it is a socket", S_IFSOCK},
      {folder.file("folder"), 1, "cannot write " + folder.file("folder") + ": it is a folder",
       S_IFDIR},
  };
  const auto before = folder.names();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    const ToolResult result = process(c.out);
    if (c.exitCode == 0)
    {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_NE(result.out.find("out:       " + c.out), std::string::npos) << result.out;
    }
    else
    {
      expectError(result, c.message);
    }
    EXPECT_EQ(kindOf(c.out), c.kind);
    EXPECT_EQ(folder.names(), before);
  }
  EXPECT_TRUE(fs::is_symlink(folder.file("null-link")));
  EXPECT_TRUE(fs::is_empty(folder.file("folder")));
}

TEST_F(OutputFiles, AnExistingFileIsReplacedWholeWithItsPermissions)
{
  std::vector<mode_t> modes = {0600, 0640, 0604, 0664};
  // Root may write any file; the others' refusal is the next test.
  if (geteuid() == 0)
    modes.push_back(0444);
  for (const mode_t mode : modes)
  {
    SCOPED_TRACE(mode);
    const std::string out = folder.file("out.wav");
    std::ofstream(out) << "the previous take\n";
    ASSERT_EQ(chmod(out.c_str(), mode), 0);
    const ToolResult result = process(out);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(permissionsOf(out), mode);
    expectTheInput(out);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
    fs::remove(out);
  }
}

TEST_F(OutputFiles, AFileThatTheUserMayNotWriteIsRefused)
{
  const std::string out = folder.file("read-only.wav");
  std::ofstream(out) << "the previous take\n";
  ASSERT_EQ(chmod(out.c_str(), 0444), 0);
  // Root may write anything: the tool then runs as another user, from copies of the tool and
  // the bundle that this user can reach wherever the build lies.
  ToolOptions options;
  std::string bundle = tovrelBundle();
  ScratchFolder copies;
  if (geteuid() == 0)
  {
    options.user = 65534;
    options.program = copies.file("tovrel");
    bundle = copies.file("Tovrel.vst3");
    fs::copy_file(TOVREL_TOOL, *options.program);
    fs::copy(tovrelBundle(), bundle, fs::copy_options::recursive);
    ASSERT_EQ(chmod(copies.file("").c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.file("").c_str(), 0777), 0);
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
  }
  const ToolResult result = runTovrel(
      {"process", folder.file("in.wav"), out, "--plugin", bundle, "--set", "8=0"}, options);
  expectError(result, "cannot write " + out + ": Permission denied");
  EXPECT_EQ(fileContents(out), "the previous take\n");
  EXPECT_EQ(permissionsOf(out), 0444u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "read-only.wav"}));
}

TEST_F(OutputFiles, ASymbolicLinkIsWrittenThroughToItsTarget)
{
  fs::create_directory(folder.file("sub"));
  std::ofstream(folder.file("sub/deep.wav")) << "the previous take\n";
  ASSERT_EQ(chmod(folder.file("sub/deep.wav").c_str(), 0640), 0);
  fs::create_symlink("sub/deep.wav", folder.file("middle"));
  fs::create_symlink("middle", folder.file("chain.wav"));
  fs::create_symlink(folder.file("sub/new.wav"), folder.file("dangling.wav"));
  fs::create_symlink("loop.wav", folder.file("loop.wav"));

  const struct
  {
    const char* out;
    const char* target; // null: refused
  } cases[] = {
      {"chain.wav", "sub/deep.wav"},
      {"dangling.wav", "sub/new.wav"},
      {"loop.wav", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    const ToolResult result = process(folder.file(c.out));
    EXPECT_TRUE(fs::is_symlink(folder.file(c.out)));
    if (!c.target)
    {
      expectError(result, "cannot write " + folder.file(c.out) + ": " + std::strerror(ELOOP));
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectTheInput(folder.file(c.target));
  }
  EXPECT_EQ(permissionsOf(folder.file("sub/deep.wav")), 0640u);
  EXPECT_EQ(fs::read_symlink(folder.file("middle")), "sub/deep.wav");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"chain.wav", "dangling.wav", "in.wav",
                                                      "loop.wav", "middle", "sub"}));
  std::vector<std::string> inSub;
  for (const auto& entry : fs::directory_iterator(folder.file("sub")))
    inSub.push_back(entry.path().filename());
  std::sort(inSub.begin(), inSub.end());
  EXPECT_EQ(inSub, (std::vector<std::string>{"deep.wav", "new.wav"}));
}

TEST_F(OutputFiles, TheContainerFollowsTheExtensionOrTheFileIsRefused)
{
  TestAudio::noise(44100, 2, 4410, 0.5).write(folder.file("in44100.wav"));
  const struct
  {
    const char* in;
    const char* out;
    int format; // 0: refused with the message
    const char* message;
  } cases[] = {
      {"in.wav", "o.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ""},
      {"in.wav", "o.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ""},
      {"in.wav", "o.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, ""},
      {"in.wav", "o.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ""},
      {"in.wav", "o.xyz", 0, "o.xyz: tovrel knows no container for .xyz; it can write .aif, .aiff"},
      {"in44100.wav", "o44100.opus", 0, "o44100.opus: Opus only supports sample rates of 8000"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    const std::string out = folder.file(c.out);
    const ToolResult result = process(out, {}, c.in);
    if (!c.format)
    {
      expectError(result, c.message);
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TestAudio written = TestAudio::read(out);
    EXPECT_EQ(written.format, c.format);
    EXPECT_EQ(written.frames(), input.frames());
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "in44100.wav", "o.mp3", "o.oga",
                                                      "o.ogg", "o.opus"}));
}

TEST_F(OutputFiles, AnEmptyInputGivesAnEmptyFileThatReadsBackOrNone)
{
  TestAudio empty = TestAudio::noise(48000, 2, 0, 0.5);
  empty.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  empty.write(folder.file("empty.wav"));
  const struct
  {
    const char* out;
    int container; // 0: refused
  } cases[] = {
      {"e.wav", SF_FORMAT_WAV},   {"e.flac", SF_FORMAT_FLAC},
      {"e.oga", SF_FORMAT_OGG},   {"e.mp3", SF_FORMAT_MPEG},
      {"e.aiff", SF_FORMAT_AIFF}, {"e.caf", SF_FORMAT_CAF},
      {"e.w64", SF_FORMAT_W64},   {"e.opus", 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.out);
    const std::string out = folder.file(c.out);
    const ToolResult result = process(out, {}, "empty.wav");
    if (!c.container)
    {
      expectError(result, "cannot write " + out + ": there are no samples, and an empty OGG");
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TestAudio written = TestAudio::read(out);
    EXPECT_EQ(written.format & SF_FORMAT_TYPEMASK, c.container);
    EXPECT_EQ(written.frames(), 0u);
    EXPECT_EQ(written.channels, 2);
  }
  EXPECT_EQ(folder.names().size(), std::size(cases) + 1); // and in.wav, empty.wav, no e.opus
}

namespace
{

// How the test makes a disk fill up: a small file system of its own, or the shim's limit.
enum class SmallDisk
{
  Tmpfs,
  Shim
};

// A tmpfs of that many bytes at path, seen only by this process and the tools it starts; false
// where the system lets the test mount none (a container without the right).
bool mountTmpfs(const std::string& path, uint64_t bytes)
{
  static const bool ownMounts =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  const std::string options = "size=" + std::to_string(bytes);
  return ownMounts && mount("tovrel-test", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

class SmallDisks : public OutputFiles
{
protected:
  void TearDown() override { release(); }

  // The folder "small" gone again.
  void release()
  {
    if (mounted)
      umount2(folder.file("small").c_str(), MNT_DETACH);
    mounted = false;
    fs::remove_all(folder.file("small"));
  }

  // A folder "small" where no file grows beyond bytes, and the options that run the tool so.
  ToolOptions smallFolder(uint64_t bytes, const std::string& failing = "")
  {
    const std::string small = folder.file("small");
    fs::create_directory(small);
    ToolOptions options;
    if (disk == SmallDisk::Tmpfs)
    {
      // Whole pages: the file's last page does not fit.
      mounted = mountTmpfs(small, bytes / 4096 * 4096);
      if (!mounted)
        skipped = true;
      return options;
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment = {
        {"LD_PRELOAD", TOVREL_WRITE_FAILURE_SHIM},
        {"TOVREL_TEST_FULL_DIR", fs::canonical(small).string()},
        {"TOVREL_TEST_FULL_BYTES", std::to_string(bytes)},
        {"TOVREL_TEST_FAIL", failing},
        // The shim comes before the sanitizer's run-time in a sanitized build.
        {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
    return options;
  }

  // The size of the whole output of that name.
  uint64_t wholeSize(const std::string& name)
  {
    const ToolResult result = process(folder.file(name));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return fs::file_size(folder.file(name));
  }

  SmallDisk disk = SmallDisk::Shim;
  bool mounted = false;
  bool skipped = false;
};

class FillingDisk : public SmallDisks, public ::testing::WithParamInterface<SmallDisk>
{
protected:
  void SetUp() override
  {
    SmallDisks::SetUp();
    disk = GetParam();
  }
};

} // namespace

TEST_P(FillingDisk, ADiskThatFillsBeforeTheEndIsAnErrorAndLeavesNothingBehind)
{
  // The last bytes of a FLAC or Ogg file come from the encoder's flush when the file closes.
  const struct
  {
    const char* name;
    bool existing; // an earlier take in its place, which must stay as it was
  } cases[] = {
      {"o.flac", false}, {"o.oga", false},  {"o.opus", false}, {"o.mp3", false},
      {"o.wav", false},  {"o.aiff", false}, {"o.caf", false},  {"p.flac", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint64_t whole = wholeSize(c.name);
    // An earlier take takes a page of its own on the tmpfs (the shim counts each file apart).
    const bool page = c.existing && disk == SmallDisk::Tmpfs;
    const ToolOptions options = smallFolder(whole - 1 + (page ? 4096 : 0));
    if (skipped)
      GTEST_SKIP() << "cannot mount a tmpfs here; the shim's runs cover the cases";
    const std::string out = folder.file("small/") + c.name;
    if (c.existing)
      std::ofstream(out) << "the previous take\n";
    const ToolResult result = process(out, options);
    expectError(result, "cannot write " + out + ": No space left on device");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.file("small")))
      left.push_back(entry.path().filename());
    EXPECT_EQ(left, c.existing ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    if (c.existing)
    {
      EXPECT_TRUE(fileContents(out) == "the previous take\n") << "the earlier take was changed";
    }
    release();
  }
}

// Only the shim makes these calls fail.
TEST_F(SmallDisks, AFailingFlushCloseOrRenameIsAnErrorAndLeavesNothingBehind)
{
  for (const char* call : {"fsync", "close", "rename"})
  {
    SCOPED_TRACE(call);
    const ToolOptions options = smallFolder(uint64_t(1) << 40, call);
    const std::string out = folder.file("small/o.flac");
    const ToolResult result = process(out, options);
    expectError(result, "cannot write " + out + ": Input/output error");
    EXPECT_TRUE(fs::is_empty(folder.file("small")));
    release();
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, FillingDisk, ::testing::Values(SmallDisk::Tmpfs, SmallDisk::Shim),
                         [](const auto& info)
                         { return info.param == SmallDisk::Tmpfs ? "Tmpfs" : "Shim"; });
