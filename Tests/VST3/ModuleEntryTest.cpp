// The reference counting of the module entry and exit, with the module hooks defined here.

#include "ModuleEntry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace
{
int initCalls = 0;
int deinitCalls = 0;
bool initResult = true;
} // namespace

bool InitModule()
{
  ++initCalls;
  return initResult;
}

bool DeinitModule()
{
  ++deinitCalls;
  return true;
}

namespace
{

class ModuleEntryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    initCalls = 0;
    deinitCalls = 0;
    initResult = true;
  }
  // Any handle will do: the entry only keeps it.
  int handleA = 0;
  int handleB = 0;
};

TEST_F(ModuleEntryTest, NullHandleIsIgnoredAndAnsweredTrue)
{
  EXPECT_TRUE(ModuleEntry(nullptr));
  EXPECT_EQ(initCalls, 0);
  EXPECT_EQ(Steinberg::getModuleHandle(), nullptr);
  // It took no reference, so there is nothing to exit.
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(deinitCalls, 0);
}

TEST_F(ModuleEntryTest, FirstEntryInitialisesAndLastExitDeinitialises)
{
  ASSERT_TRUE(ModuleEntry(&handleA));
  EXPECT_EQ(initCalls, 1);
  ASSERT_TRUE(ModuleEntry(&handleB));
  ASSERT_TRUE(ModuleEntry(&handleB));
  EXPECT_EQ(initCalls, 1);
  EXPECT_EQ(Steinberg::getModuleHandle(), &handleA);

  EXPECT_TRUE(ModuleExit());
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(deinitCalls, 0);
  EXPECT_EQ(Steinberg::getModuleHandle(), &handleA);
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(deinitCalls, 1);
  EXPECT_EQ(Steinberg::getModuleHandle(), nullptr);
  EXPECT_EQ(Steinberg::getModulePath(), "");

  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(deinitCalls, 1);
  // A surplus exit leaves the count at zero: the next entry is a first one again.
  ASSERT_TRUE(ModuleEntry(&handleB));
  EXPECT_EQ(initCalls, 2);
  EXPECT_EQ(Steinberg::getModuleHandle(), &handleB);
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(deinitCalls, 2);
}

TEST_F(ModuleEntryTest, FirstEntryAnswersWithInitModulesResult)
{
  initResult = false;
  EXPECT_FALSE(ModuleEntry(&handleA));
  // Only the first reference asks InitModule.
  EXPECT_TRUE(ModuleEntry(&handleA));
  EXPECT_EQ(initCalls, 1);
  EXPECT_TRUE(ModuleExit());
  EXPECT_TRUE(ModuleExit());
  EXPECT_EQ(deinitCalls, 1);
}

TEST_F(ModuleEntryTest, KeepsThePathOfTheFileThatHoldsTheEntry)
{
  ASSERT_TRUE(ModuleEntry(&handleA));
  // Linked into this test program, the entry finds the program itself.
  char self[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
  EXPECT_EQ(Steinberg::getModulePath(), self);
  // The program does not sit in a bundle.
  EXPECT_EQ(Steinberg::getModuleResourcesPath(), "");
  EXPECT_TRUE(ModuleExit());
}

} // namespace
