// A test seam for the memory check: while a MemoryCeiling lives, memoryRoom() reports
// at most its number of bytes, so that tests can take the out-of-memory path of a large run
// without using, or even having, the memory it would need.
#pragma once

namespace rt {

class MemoryCeiling {
 public:
  explicit MemoryCeiling(double bytes);
  ~MemoryCeiling();
  MemoryCeiling(const MemoryCeiling&) = delete;
  MemoryCeiling& operator=(const MemoryCeiling&) = delete;

 private:
  double previous_;
};

// The lowest ceiling standing now, or infinity.
double memoryCeiling();

}  // namespace rt
