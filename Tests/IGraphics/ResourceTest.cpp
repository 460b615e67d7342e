/*
 * Checks how a resource name becomes a file and then a bitmap or font: the order of densities and
 * of places, the rules for extensions, the lookup of the user's music folder, the image cache and
 * the failures. The fixture builds a bundle folder and a home folder inside a temporary one and
 * points the environment at them, so the real home folder has no say. Tests then write just the
 * files a case needs and look at the path, the scale or the bitmap that comes back.
 */
#include <gtest/gtest.h>

#include "ImageDecoder.h"
#include "LocateResource.h"
#include "TestSupport.h"

using namespace tovrel_test;

namespace
{

// A bundle's resource folder, a home folder with a Music folder, and a context that looks in
// both, on a display of the given density.
class ResourceTest : public ::testing::Test
{
protected:
  // XDG_CONFIG_HOME is unset so that a setting on the machine running the tests cannot redirect
  // the music folder. Members are initialised in the order of declaration, and the variables need
  // mHome, which needs mTemp.
  ResourceTest()
      : mHome(mTemp.Sub("home")), mHomeEnv("HOME", mHome), mXdgEnv("XDG_CONFIG_HOME", std::nullopt),
        mGraphics(mDelegate, 416, 778)
  {
    std::filesystem::create_directories(mHome);
    mGraphics.SetResourcesPath(Bundle().c_str());
    mGraphics.SetSharedResourcesSubPath("Tovrel");
  }

  std::string Bundle() const { return (mTemp.Path() / "Tovrel.vst3/Contents/Resources").string(); }
  std::string InBundle(const std::string& name) const
  {
    return mTemp.Sub("Tovrel.vst3/Contents/Resources/" + name);
  }
  std::string InMusic(const std::string& name, const std::string& music = "Music") const
  {
    // The shared sub-path given to the context, then Resources, is what the search expects below
    // the music folder.
    return mTemp.Sub("home/" + music + "/Tovrel/Resources/" + name);
  }

  TempDir mTemp;
  std::string mHome;
  ScopedEnv mHomeEnv;
  ScopedEnv mXdgEnv;
  RecordingDelegate mDelegate;
  IGraphicsHeadless mGraphics;
};

} // namespace

TEST_F(ResourceTest, ScaleOrderPutsTheTargetFirstThenThreeTwoOne)
{
  struct Case
  {
    std::vector<int> present; // densities of KNOB.png present in the bundle
    int target;
    int expectedScale;
  };
  // The target density is tried first, then 3, 2 and 1. With 2 and 3 present and target 1, the
  // answer is 3, not the nearer 2; with 1 and 2 present and target 3, it is 2.
  const Case cases[] = {
      {{1, 2, 3}, 2, 2}, {{1}, 2, 1},    {{3}, 2, 3},    {{3}, 1, 3},
      {{2, 3}, 1, 3},    {{1, 2}, 3, 2}, {{1, 2}, 1, 1}, {{2}, 1, 2},
  };
  for (const Case& c : cases)
  {
    // Clears the files of the previous case, which could otherwise be found in place of the
    // intended ones.
    std::filesystem::remove_all(Bundle());
    for (int s : c.present)
      WritePNG(InBundle(s == 1 ? "KNOB.png" : "KNOB@" + std::to_string(s) + "x.png"), 1, 1, 0);
    WDL_String path;
    int scale = 0;
    const auto found = mGraphics.SearchImageResource("KNOB.png", "png", path, c.target, scale);
    EXPECT_EQ(found, EResourceLocation::kAbsolutePath);
    EXPECT_EQ(scale, c.expectedScale) << "target " << c.target;
  }
}

TEST_F(ResourceTest, BitmapSizeIsPixelsOverTheScaleFound)
{
  struct Case
  {
    std::string file;
    int target;
    int w, h;
  };
  // 100 x 61 pixels; the points are truncated.
  const Case cases[] = {
      {"KNOB@2x.png", 2, 50, 30}, {"KNOB.png", 2, 100, 61}, {"KNOB@3x.png", 2, 33, 20}};
  // 100 x 61 pixels at density 2 give 50 x 30, as 30.5 is cut off, and at density 3 they give 33 x
  // 20.
  for (const Case& c : cases)
  {
    std::filesystem::remove_all(Bundle());
    WritePNG(InBundle(c.file), 100, 61, 0x336699);
    IGraphicsHeadless fresh(mDelegate, 416, 778); // empty image cache
    fresh.SetResourcesPath(Bundle().c_str());
    const IBitmap b = fresh.LoadBitmap("KNOB.png", 61, false, c.target);
    ASSERT_TRUE(b.IsValid()) << c.file;
    EXPECT_EQ(b.W(), c.w) << c.file;
    // The height is that of the whole image, not of one of its 61 frames.
    EXPECT_EQ(b.H(), c.h) << c.file;
    EXPECT_EQ(b.N(), 61);
  }
}

TEST_F(ResourceTest, TargetZeroIsTheScreenScaleRoundedUp)
{
  WritePNG(InBundle("KNOB.png"), 10, 10, 0);
  WritePNG(InBundle("KNOB@2x.png"), 20, 20, 0);
  // LoadBitmap without a target uses the screen scale rounded up: 1.25 asks for density 2, so the
  // image is scaled down rather than up.
  mGraphics.SetScreenScale(1.25f);
  EXPECT_EQ(mGraphics.LoadBitmap("KNOB.png").GetScale(), 2);
  mGraphics.SetScreenScale(1.f);
  EXPECT_EQ(mGraphics.LoadBitmap("KNOB.png").GetScale(), 1);
}

TEST_F(ResourceTest, PlacesAreSearchedBundleThenMusicThenPath)
{
  const std::string elsewhere = mTemp.Sub("elsewhere/BG.png");
  WritePNG(elsewhere, 3, 3, 0);
  WritePNG(InMusic("BG.png"), 2, 2, 0);
  WDL_String path;

  // Only the music folder has it under the plain name.
  EXPECT_EQ(LocateResource("BG.png", "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kAbsolutePath);
  // The full path is compared, since the return value is the same for the bundle and the music
  // folder.
  EXPECT_EQ(std::string(path.Get()), InMusic("BG.png"));

  // The bundle wins over the music folder.
  WritePNG(InBundle("BG.png"), 1, 1, 0);
  LocateResource("BG.png", "png", path, Bundle().c_str(), "Tovrel");
  EXPECT_EQ(std::string(path.Get()), InBundle("BG.png"));

  // Without sub-path and bundle, the name as a path.
  LocateResource(elsewhere.c_str(), "png", path, "", "");
  // The name is a complete path here and comes back unchanged.
  EXPECT_EQ(std::string(path.Get()), elsewhere);

  // Found nowhere, or nothing to look for.
  EXPECT_EQ(LocateResource("missing/BG.png", "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kNotFound);
  // An empty name and a null pointer are both accepted and reported as not found.
  EXPECT_EQ(LocateResource("", "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kNotFound);
  EXPECT_EQ(LocateResource(nullptr, "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kNotFound);
}

TEST_F(ResourceTest, ExtensionMustMatchTheTypeIgnoringCaseForBundleAndMusic)
{
  WritePNG(InBundle("knob.png"), 1, 1, 0);
  WDL_String path;
  // "knob.PNG" asked as type "png": the bundle's file is knob.png.
  EXPECT_EQ(LocateResource("knob.PNG", "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kAbsolutePath);
  // The path carries the extension as it was asked for, not as the name spelled it. On a file
  // system that tells case apart, knob.PNG itself would not exist.
  EXPECT_EQ(std::string(path.Get()), InBundle("knob.png"));
  // Asked as another type, the bundle is not searched, and the bare name is no path.
  EXPECT_EQ(LocateResource("knob.png", "ttf", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kNotFound);
  // A name without an extension matches no type; the search does not add one.
  EXPECT_EQ(LocateResource("knob", "png", path, Bundle().c_str(), "Tovrel"),
            EResourceLocation::kNotFound);
}

TEST_F(ResourceTest, MusicFolderFollowsTheXdgUserDirsSetting)
{
  WDL_String music;
  ASSERT_TRUE(GetUserMusicFolder(music));
  EXPECT_EQ(std::string(music.Get()), mHome + "/Music") << "no user-dirs.dirs: ~/Music";

  // The parser has to pass over the comment and the desktop entry, and to replace $HOME in the
  // value.
  WriteText(mTemp.Sub("home/.config/user-dirs.dirs"),
            "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  ASSERT_TRUE(GetUserMusicFolder(music));
  EXPECT_EQ(std::string(music.Get()), mHome + "/Musik");

  const std::string xdg = mTemp.Sub("xdgconfig/user-dirs.dirs");
  WriteText(xdg, "XDG_MUSIC_DIR=\"" + (mTemp.Path() / "Sound").string() + "\"\n");
  // The file in ~/.config still names Musik, so the result below shows that XDG_CONFIG_HOME takes
  // precedence over it. This value is a full path without $HOME.
  ScopedEnv configHome("XDG_CONFIG_HOME", (mTemp.Path() / "xdgconfig").string());
  ASSERT_TRUE(GetUserMusicFolder(music));
  EXPECT_EQ(std::string(music.Get()), (mTemp.Path() / "Sound").string());

  // The image is found in the folder the setting names.
  WritePNG(mTemp.Sub("Sound/Tovrel/Resources/VU.png"), 4, 2, 0);
  // The context was created before the setting changed, so the music folder must be looked up when
  // loading and not remembered from creation.
  EXPECT_TRUE(mGraphics.LoadBitmap("VU.png", 2).IsValid());
}

TEST_F(ResourceTest, FailuresGiveAnEmptyBitmap)
{
  WriteText(InBundle("NOTES.txt"), "not an image");
  WriteText(InBundle("BROKEN.png"), "not a png either");
  // Four ways to fail: no such file, a type that is no image, a PNG by name only, and no name at
  // all.
  for (const char* name : {"MISSING.png", "NOTES.txt", "BROKEN.png", ""})
  {
    const IBitmap b = mGraphics.LoadBitmap(name, 2);
    EXPECT_FALSE(b.IsValid()) << name;
    // A caller that does not ask IsValid still gets zero size and zero frames.
    EXPECT_EQ(b.W() + b.H() + b.N(), 0) << name;
  }
}

TEST_F(ResourceTest, AnImageThatDoesNotDecodeSaysWhy)
{
  const std::string whole = InBundle("KNOB.png");
  WritePNG(whole, 64, 64, 0x336699);
  const std::string cut = InBundle("CUT.png");
  std::filesystem::copy_file(whole, cut);
  // Half the file still begins as a valid PNG, so the decoder fails partway through and not at the
  // signature.
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
  for (const std::string& path : {cut, InBundle("MISSING.png")})
  {
    // Declared inside the loop, so a message from the first path cannot pass for one from the
    // second.
    std::string problem;
    EXPECT_EQ(DecodeImageFile(path.c_str(), 1, &problem), nullptr) << path;
    EXPECT_NE(problem, "") << path;
  }
  std::string problem = "untouched";
  const auto decoded = DecodeImageFile(whole.c_str(), 2, &problem);
  ASSERT_NE(decoded, nullptr);
  // Counted in pixels: the density of 2 passed in does not halve the 64.
  EXPECT_EQ(decoded->PixelWidth(), 64);
  // Success leaves the message alone, so callers must go by the returned pointer and not by the
  // text.
  EXPECT_EQ(problem, "untouched");
}

TEST_F(ResourceTest, RepeatedLoadsComeFromTheCache)
{
  WritePNG(InBundle("SW.png"), 6, 4, 0);
  const IBitmap first = mGraphics.LoadBitmap("SW.png", 2, false, 1);
  ASSERT_TRUE(first.IsValid());
  // With the file gone, the second load can succeed only from memory.
  std::filesystem::remove(InBundle("SW.png"));
  const IBitmap second = mGraphics.LoadBitmap("SW.png", 2, false, 1);
  ASSERT_TRUE(second.IsValid()) << "the second load must not need the file";
  // Both bitmaps share one decoded image instead of holding a copy each.
  EXPECT_EQ(second.GetAPIBitmap(), first.GetAPIBitmap());

  // Another context has its own cache.
  IGraphicsHeadless other(mDelegate, 416, 778);
  other.SetResourcesPath(Bundle().c_str());
  // The file is still missing and this context has never loaded it, so the load fails.
  EXPECT_FALSE(other.LoadBitmap("SW.png", 2, false, 1).IsValid());
}

TEST_F(ResourceTest, LoadFontSearchesTheSamePlaces)
{
  // The file is in none of the places yet. A failed load must leave the name unregistered.
  EXPECT_FALSE(mGraphics.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_EQ(mGraphics.GetFont("Roboto-Regular"), nullptr);
  // This one is found but cannot be read as a font, which has to fail as well.
  WriteText(InMusic("Broken.ttf"), "not a font");
  EXPECT_FALSE(mGraphics.LoadFont("Broken", "Broken.ttf"));

  // Skips only now, as the checks above do not need the real font.
  if (!std::filesystem::exists(RobotoPath()))
    GTEST_SKIP() << "Debian's fonts-roboto-unhinted is not installed";
  std::filesystem::copy_file(RobotoPath(), InMusic("Roboto-Regular.ttf"));
  // The same name failed at the top of the test, so a failure is not remembered and a later load
  // can succeed.
  EXPECT_TRUE(mGraphics.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_NE(mGraphics.GetFont("Roboto-Regular"), nullptr);
}
