#pragma once

#include <QString>

namespace tolv::app {

class WeText;

// The title line of a sheet: 15-point semibold system text in the primary
// colour, announced as a heading.
WeText* weSheetTitle(const QString& text);

}  // namespace tolv::app
