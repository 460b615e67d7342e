#pragma once

// The fuzz input read as a sequence of decisions. Every read takes bytes from the front; once
// the input is used up every read gives 0, so any input, the empty one included, is a complete
// run. Values come either raw or picked from tables of the cases that matter.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzz
{

class Input
{
public:
  Input(const uint8_t* data, size_t size) : p(data), left(size) {}

  bool empty() const { return left == 0; }
  size_t remaining() const { return left; }

  uint8_t byte() { return left ? (--left, *p++) : 0; }

  template <class T>
  T raw()
  {
    T v{};
    const size_t n = left < sizeof(T) ? left : sizeof(T);
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
  }

  bool flag() { return (byte() & 1) != 0; }

  // 0 .. n - 1.
  uint32_t below(uint32_t n) { return n ? raw<uint16_t>() % n : 0; }

  template <class T, size_t N>
  const T& pick(const T (&table)[N])
  {
    return table[byte() % N];
  }

  // The values that break arithmetic, or sit at its edges.
  double special()
  {
    static const double kValues[] = {std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     0.0,
                                     -0.0,
                                     1.0,
                                     -1.0,
                                     0.5,
                                     2.0,
                                     std::numeric_limits<double>::denorm_min(),
                                     -4.9e-310,
                                     std::numeric_limits<double>::min(),
                                     1e30,
                                     -1e77,
                                     1e300,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<float>::max(),
                                     1.5707963267948966};
    return pick(kValues);
  }

  // A normalised parameter value: mostly inside 0 .. 1, sometimes anything at all.
  double normalized()
  {
    switch (byte() % 4)
    {
    case 0:
      return special();
    case 1:
      return raw<double>();
    default:
      return raw<uint16_t>() / 65535.0;
    }
  }

private:
  const uint8_t* p;
  size_t left;
};

} // namespace fuzz
