#pragma once

#include <string_view>

#include <QString>

namespace tolv::app {

// A time as the service writes it, shown to the minute: the first 16
// characters with every "T" as a space ("2024-05-01T09:30:12Z" gives
// "2024-05-01 09:30"), a shorter text whole, "—" when the service sent none.
QString serviceTimeText(std::string_view serviceTime);

}  // namespace tolv::app
