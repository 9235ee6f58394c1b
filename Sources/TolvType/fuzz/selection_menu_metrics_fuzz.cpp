// Fuzz target of the menu metrics' decoder. Besides not crashing, a menu
// placed with a decoded gap keeps its size and, when it fits the work area,
// lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TolvType/Kit/Dropdown/desktop_selection_menu_geometry.h"
#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolv::app;
  const auto metrics =
      SelectionMenuMetrics::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!metrics) return 0;
  const QRectF workArea(-200, 0, 1440, 900);
  const QSizeF menu(metrics->minimumWidth > 0 && metrics->minimumWidth < 1440 ? metrics->minimumWidth : 160,
                    300);
  for (const QRectF anchor : {QRectF(0, 0, 80, 20), QRectF(1100, 870, 80, 20), QRectF(-400, 450, 80, 20)}) {
    const QRectF frame = DesktopSelectionMenuGeometry::frame(menu, anchor, workArea, metrics->gap);
    require(frame.size() == menu);
    require(frame.left() >= workArea.left() && frame.right() <= workArea.right());
    require(frame.top() >= workArea.top() && frame.bottom() <= workArea.bottom());
  }
  return 0;
}
