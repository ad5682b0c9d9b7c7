#pragma once
// The stock preloader display: a progress bar over the window while the preload set
// loads. For now it keeps what it is told; drawing comes with the display list.

namespace openfl::display {

class DefaultPreloader {
 public:
  virtual ~DefaultPreloader() = default;

  // Bytes loaded of bytes total so far.
  virtual void onUpdate(int loaded, int total);
  // Loading is complete; the display may play its closing.
  virtual void onLoaded();
  // The display is taken down.
  virtual void onUnload();

  int loaded() const { return loaded_; }
  int total() const { return total_; }
  // The bar's fill, 0 to 1; 0 while the total is unknown.
  double percentLoaded() const;
  bool isLoaded() const { return isLoaded_; }
  bool isUnloaded() const { return isUnloaded_; }

 private:
  int loaded_ = 0;
  int total_ = 0;
  bool isLoaded_ = false;
  bool isUnloaded_ = false;
};

}  // namespace openfl::display
