#pragma once

// The class factory that a module hands out through GetPluginFactory.

#include "FUnknown.h"

#include <cstddef>
#include <cstring>

namespace Steinberg
{

namespace detail
{
// Copies src into a fixed text field, cut to fit and always zero-terminated.
template <std::size_t N>
void copyText(char8 (&dst)[N], const char8* src)
{
  std::memset(dst, 0, N);
  for (std::size_t i = 0; src && i + 1 < N && src[i] != 0; ++i)
    dst[i] = src[i];
}
} // namespace detail

struct PFactoryInfo
{
  enum FactoryFlags
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
  };
  enum
  {
    kURLSize = 256,
    kEmailSize = 128,
    kNameSize = 64
  };

  char8 vendor[kNameSize]{};
  char8 url[kURLSize]{};
  char8 email[kEmailSize]{};
  int32 flags{};

  PFactoryInfo() = default;
  PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText,
               int32 factoryFlags)
  {
    detail::copyText(vendor, vendorText);
    detail::copyText(url, urlText);
    detail::copyText(email, emailText);
    flags = factoryFlags;
  }
};

struct PClassInfo
{
  enum ClassCardinality
  {
    kManyInstances = 0x7FFFFFFF
  };
  enum
  {
    kCategorySize = 32,
    kNameSize = 64
  };

  TUID cid{};
  int32 cardinality{};
  char8 category[kCategorySize]{};
  char8 name[kNameSize]{};

  PClassInfo() = default;
  PClassInfo(const TUID classId, int32 classCardinality, const char8* categoryText,
             const char8* nameText)
  {
    std::memcpy(cid, classId, sizeof(TUID));
    cardinality = classCardinality;
    detail::copyText(category, categoryText);
    detail::copyText(name, nameText);
  }
};

struct PClassInfo2
{
  enum
  {
    kCategorySize = 32,
    kNameSize = 64,
    kVendorSize = 64,
    kVersionSize = 64,
    kSubCategoriesSize = 128
  };

  TUID cid{};
  int32 cardinality{};
  char8 category[kCategorySize]{};
  char8 name[kNameSize]{};
  uint32 classFlags{};
  char8 subCategories[kSubCategoriesSize]{};
  char8 vendor[kVendorSize]{};
  char8 version[kVersionSize]{};
  char8 sdkVersion[kVersionSize]{};

  PClassInfo2() = default;
  PClassInfo2(const TUID classId, int32 classCardinality, const char8* categoryText,
              const char8* nameText, uint32 flags, const char8* subCategoriesText,
              const char8* vendorText, const char8* versionText, const char8* sdkVersionText)
  {
    std::memcpy(cid, classId, sizeof(TUID));
    cardinality = classCardinality;
    detail::copyText(category, categoryText);
    detail::copyText(name, nameText);
    classFlags = flags;
    detail::copyText(subCategories, subCategoriesText);
    detail::copyText(vendor, vendorText);
    detail::copyText(version, versionText);
    detail::copyText(sdkVersion, sdkVersionText);
  }
};

// PClassInfo2 with the texts a user reads in UTF-16; category and sub-categories stay 8-bit.
struct PClassInfoW
{
  enum
  {
    kCategorySize = 32,
    kNameSize = 64,
    kVendorSize = 64,
    kVersionSize = 64,
    kSubCategoriesSize = 128
  };

  TUID cid{};
  int32 cardinality{};
  char8 category[kCategorySize]{};
  char16 name[kNameSize]{};
  uint32 classFlags{};
  char8 subCategories[kSubCategoriesSize]{};
  char16 vendor[kVendorSize]{};
  char16 version[kVersionSize]{};
  char16 sdkVersion[kVersionSize]{};

  PClassInfoW() = default;
};

class IPluginFactory : public FUnknown
{
public:
  // main thread: copies the factory description.
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  // main thread
  virtual int32 countClasses() = 0;
  // main thread: kInvalidArgument for an index out of range.
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // main thread: a new instance of class cid, answered as interface iid, in *obj.
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

  static constexpr TUID iid = INLINE_UID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  // main thread
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

  static constexpr TUID iid = INLINE_UID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  // main thread
  virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  // main thread: the host's context, kept by the factory for the instances it creates.
  virtual tresult setHostContext(FUnknown* context) = 0;

  static constexpr TUID iid = INLINE_UID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// The type of the module's exported GetPluginFactory.
using GetFactoryProc = IPluginFactory* (*)();

static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

} // namespace Steinberg
