#pragma once
// A filter a display object's picture goes through when it is drawn. Filters are
// plain data that the renderer reads; clone() gives a copy for an owner that must
// not see later changes to the original.

#include <memory>

namespace openfl::filters {

class BitmapFilter {
 public:
  virtual ~BitmapFilter();

  // A new filter of the same kind with the same values.
  virtual std::shared_ptr<BitmapFilter> clone() const = 0;

 protected:
  BitmapFilter() = default;
  BitmapFilter(const BitmapFilter&) = default;
  BitmapFilter& operator=(const BitmapFilter&) = default;
};

}  // namespace openfl::filters
