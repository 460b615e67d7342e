/*
 * Checks the plug-in factory on its own, without loading a module: registering and creating
 * classes, describing them, answering interface queries and ending its life. Most tests share a
 * fixture whose factory already holds one class, and its creation function reports to the test
 * through a context pointer. The instances set a flag when they are destroyed, which tells a
 * leaked object from a released one. Several tests preset the output pointer to a non-null value,
 * so that a null afterwards proves the call wrote it.
 */
#include "CPluginFactory.h"
#include "FUID.h"
#include "IComponent.h"
#include "IPtr.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

using namespace Steinberg;
using testing_objects::Probe;

namespace
{

const FUID classA(0xF2AEE70D, 0x00DE4F4E, 0x516D7265, 0x54767231);
const FUID classB(0x11111111, 0x22222222, 0x33333333, 0x44444444);

// The creation function's context counts the instances made and tells their fate.
struct Made
{
  // Raised before the probe is constructed, so it counts calls of the creation function.
  int count = 0;
  // The probe keeps this address and sets the flag when it is destroyed, so a Made must outlive
  // the probes created from it.
  bool destroyed = false;
};

// Registered with a Made as its context. Probe has several interface bases, so the cast to
// IPluginBase settles which one leads to FUnknown. The new object's first reference passes to the
// caller.
FUnknown* makeProbe(void* context)
{
  auto* made = static_cast<Made*>(context);
  ++made->count;
  return static_cast<IPluginBase*>(new Probe(&made->destroyed));
}

// Stands for running out of memory; the factory must turn it into kOutOfMemory.
FUnknown* throwBadAlloc(void*)
{
  throw std::bad_alloc();
}

// Stands for a failure other than lack of memory, which the factory must report as kInternalError.
FUnknown* throwOther(void*)
{
  throw std::runtime_error("construction failed");
}

// Fails without throwing; a null answer counts as kOutOfMemory too.
FUnknown* makeNothing(void*)
{
  return nullptr;
}

PClassInfo2 describe(const FUID& cid, const char* name)
{
  return PClassInfo2(cid.toTUID(), PClassInfo::kManyInstances, Vst::kVstAudioEffectClass, name,
                     Vst::kSimpleModeSupported, "Fx|Dynamics", "", "1.0.0", "VST 3.7.6");
}

class FactoryTest : public ::testing::Test
{
protected:
  // Adopting takes over the reference the new factory is born with, so its count stays at 1, which
  // later tests rely on.
  void SetUp() override
  {
    factory = IPtr<CPluginFactory>::adopt(new CPluginFactory(PFactoryInfo(
        "Quillmere", "https://example.org", "mail@example.org", PFactoryInfo::kUnicode)));
    // A fatal failure here makes the test body be skipped, so the tests can count on one
    // registered class at index 0.
    ASSERT_TRUE(factory->registerClass(&infoA, makeProbe, &made));
  }
  PClassInfo2 infoA = describe(classA, "Tovrel");
  // Declared before the factory that holds its address, so it is destroyed after it.
  Made made;
  IPtr<CPluginFactory> factory;
};

// Changes one bit of the identifier at a time and expects creation to fail without calling the
// creation function.
TEST_F(FactoryTest, CreatesOnlyForAnIdentifierEqualInAllSixteenBytes)
{
  struct Case
  {
    const char* what;
    int changedByte; // -1: none
    tresult result;
  };
  // The changed bytes lie at both ends and at the start of the second half. A comparison of the
  // first eight bytes alone would wrongly accept the last two cases.
  const Case cases[] = {
      {"exact", -1, kResultOk},
      {"first byte", 0, kNoInterface},
      {"ninth byte", 8, kNoInterface},
      {"last byte", 15, kNoInterface},
  };
  for (const auto& c : cases)
  {
    TUID cid;
    classA.toTUID(cid);
    // Flips the lowest bit only: byte 0 goes from 0xF2 to 0xF3.
    if (c.changedByte >= 0)
      cid[c.changedByte] = static_cast<char8>(cid[c.changedByte] ^ 0x01);
    // A non-null start value shows that a failed call really sets the pointer to null.
    void* obj = reinterpret_cast<void*>(0x1);
    const int before = made.count;
    EXPECT_EQ(factory->createInstance(cid, IPluginBase::iid, &obj), c.result) << c.what;
    if (c.result == kResultOk)
    {
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(made.count, before + 1);
      auto* probe = static_cast<IPluginBase*>(obj);
      // The creation reference was dropped: the host's is the only one.
      EXPECT_EQ(probe->release(), 0u);
    }
    else
    {
      EXPECT_EQ(obj, nullptr) << c.what;
      EXPECT_EQ(made.count, before) << c.what;
    }
  }
}

// The class is found and one instance is made, but Probe does not answer IComponent. The factory
// must then drop the creation reference, which destroys the instance because nobody else holds
// one.
TEST_F(FactoryTest, InterfaceTheInstanceDoesNotAnswerDestroysIt)
{
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(factory->createInstance(classA.toTUID(), Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(made.count, 1);
  EXPECT_TRUE(made.destroyed);
}

// Exceptions must not cross the interface to the host, so the factory catches them and answers
// with a result code and a null pointer.
TEST_F(FactoryTest, FailedConstructionIsAnAnswerNotAnException)
{
  const PClassInfo2 infoB = describe(classB, "B");
  struct Case
  {
    CPluginFactory::CreateFunction create;
    tresult result;
  };
  for (const auto& c : {Case{throwBadAlloc, kOutOfMemory}, Case{throwOther, kInternalError},
                        Case{makeNothing, kOutOfMemory}})
  {
    // A new factory for each case, so that classB is bound to that case's function only. The
    // functions ignore their context, so none is passed.
    IPtr<CPluginFactory> f = IPtr<CPluginFactory>::adopt(new CPluginFactory(PFactoryInfo()));
    f->registerClass(&infoB, c.create);
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(f->createInstance(classB.toTUID(), FUnknown::iid, &obj), c.result);
    EXPECT_EQ(obj, nullptr);
  }
}

TEST_F(FactoryTest, RefusesNullArguments)
{
  void* obj = nullptr;
  EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(classA.toTUID(), nullptr, &obj), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(classA.toTUID(), FUnknown::iid, nullptr), kInvalidArgument);
  // A refused registration must leave the class list as it was, hence the count of 1 below.
  EXPECT_FALSE(factory->registerClass(nullptr, makeProbe));
  EXPECT_FALSE(factory->registerClass(&infoA, nullptr));
  EXPECT_EQ(factory->countClasses(), 1);
  // None of the refused calls got as far as making an instance.
  EXPECT_EQ(made.count, 0);
}

// Reads the same registered class through the three generations of class information, then asks
// for indices just outside the list.
TEST_F(FactoryTest, DescribesItselfAndItsClasses)
{
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Quillmere");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  EXPECT_EQ(factory->countClasses(), 1);

  PClassInfo plain;
  ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
  EXPECT_TRUE(iidEqual(plain.cid, classA.toTUID()));
  EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);
  // The literal text, not the constant used for registration, pins what a host compares with.
  EXPECT_STREQ(plain.category, "Audio Module Class");
  EXPECT_STREQ(plain.name, "Tovrel");

  PClassInfo2 info2;
  ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
  // The value of kSimpleModeSupported, as passed in by describe.
  EXPECT_EQ(info2.classFlags, 2u);
  EXPECT_STREQ(info2.subCategories, "Fx|Dynamics");
  EXPECT_STREQ(info2.vendor, "");
  EXPECT_STREQ(info2.version, "1.0.0");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.6");

  PClassInfoW infoW;
  ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_TRUE(iidEqual(infoW.cid, classA.toTUID()));
  // Registered as 8-bit text and widened by the factory for the Unicode form.
  EXPECT_EQ(std::u16string(infoW.name), u"Tovrel");
  EXPECT_EQ(std::u16string(infoW.version), u"1.0.0");
  EXPECT_EQ(std::u16string(infoW.sdkVersion), u"VST 3.7.6");
  EXPECT_EQ(std::u16string(infoW.vendor), u"");
  EXPECT_STREQ(infoW.category, "Audio Module Class");
  EXPECT_STREQ(infoW.subCategories, "Fx|Dynamics");
  EXPECT_EQ(infoW.classFlags, 2u);
  EXPECT_EQ(infoW.cardinality, PClassInfo::kManyInstances);

  // With one class only index 0 is valid; -1 and 1 are its nearest neighbours.
  for (int32 index : {-1, 1})
  {
    EXPECT_EQ(factory->getClassInfo(index, &plain), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(index, &infoW), kInvalidArgument);
  }
}

TEST_F(FactoryTest, AnswersAllThreeFactoryInterfaces)
{
  IPluginFactory* asFactory = factory.get();
  for (const char8* iid :
       {IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid, FUnknown::iid})
  {
    // A successful query adds a reference, which must be given back here for the final count of 1
    // to hold.
    void* obj = nullptr;
    ASSERT_EQ(asFactory->queryInterface(iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(asFactory->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->getRefCount(), 1u);
}

TEST_F(FactoryTest, KeepsTheHostContextWithAReferenceUntilItGoes)
{
  bool destroyed = false;
  auto* context = new Probe(&destroyed);
  ASSERT_EQ(factory->setHostContext(static_cast<IPluginBase*>(context)), kResultOk);
  // One reference is the test's own, the other belongs to the factory.
  EXPECT_EQ(context->getRefCount(), 2u);
  // Drops the only reference to the factory; its destruction gives the context's reference back.
  factory.reset();
  EXPECT_EQ(context->getRefCount(), 1u);
  EXPECT_EQ(context->release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(CPluginFactory, DestructorClearsTheCurrentFactoryOnly)
{
  auto* current = new CPluginFactory(PFactoryInfo());
  // The global is a plain pointer and adds no reference, so the count is still 1 and the addRef
  // below answers 2.
  gPluginFactory = current;
  auto* other = new CPluginFactory(PFactoryInfo());
  // Destroying a factory that is not the current one must leave the global alone.
  EXPECT_EQ(other->release(), 0u);
  EXPECT_EQ(gPluginFactory, static_cast<IPluginFactory*>(current));
  EXPECT_EQ(current->addRef(), 2u);
  EXPECT_EQ(current->release(), 1u);
  EXPECT_EQ(gPluginFactory, static_cast<IPluginFactory*>(current));
  // The last release runs the destructor, which clears the global so that no dangling pointer
  // stays behind.
  EXPECT_EQ(current->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);
}

} // namespace
