#pragma once

class QMimeData;

namespace tolv::core {

// Whether the copying application asked that a copy be kept out of
// histories: password managers mark their secrets so.
enum class CopyMarking { plain, concealed };

// The marking of what the clipboard holds: concealed when it carries
// "x-kde-passwordManagerHint" with the value "secret".
CopyMarking markingOf(const QMimeData& data);

}  // namespace tolv::core
