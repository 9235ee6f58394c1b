#pragma once

#include <string>
#include <vector>

class QWidget;

namespace tolv::app {

// The texts of `view` and of its descendants on screen that do not fit the
// frames they are drawn in, one line each: "「<text>」 <needed> > <frame>"
// in whole pixels. A label counts when its text, laid out as it paints it
// (wrapping where it wraps), is wider or taller than its frame; a button when
// its title is wider than the button; a tool cell or a HUD text when its
// laid-out text is larger than the view. Texts meant to end in an ellipsis and views without area are
// passed over.
std::vector<std::string> cutTexts(const QWidget& view);

}  // namespace tolv::app
