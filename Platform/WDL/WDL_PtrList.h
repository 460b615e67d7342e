#pragma once

#include <vector>

// An ordered list of pointers. The list owns nothing unless asked to delete: Empty(true) and
// Delete(idx, true) delete the pointed-to objects. Changes allocate: main thread only.
template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  // Main thread. Appends p and returns it.
  T* Add(T* p)
  {
    mList.push_back(p);
    return p;
  }

  // Any thread. Null when idx is out of range.
  T* Get(int idx) const
  {
    return idx >= 0 && idx < GetSize() ? mList[static_cast<size_t>(idx)] : nullptr;
  }

  // Any thread.
  int GetSize() const { return static_cast<int>(mList.size()); }

  // Any thread. Index of the first occurrence of p, or -1.
  int Find(const T* p) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mList[static_cast<size_t>(i)] == p)
        return i;
    return -1;
  }

  // Main thread. Removes the entry at idx (deleting the object if asked); out of range: nothing.
  void Delete(int idx, bool wantDelete = false)
  {
    if (idx < 0 || idx >= GetSize())
      return;
    T* p = mList[static_cast<size_t>(idx)];
    mList.erase(mList.begin() + idx);
    if (wantDelete)
      delete p;
  }

  // Main thread. Removes every entry, deleting the objects if asked (last first).
  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
      for (auto it = mList.rbegin(); it != mList.rend(); ++it)
        delete *it;
    mList.clear();
  }

private:
  std::vector<T*> mList;
};
