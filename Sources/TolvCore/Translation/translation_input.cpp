/*
 * Prepares a text for translation in a fixed order: legacy codes are converted first, format
 * controls are stripped from the result, and the script is detected last, on the text that will be
 * sent on. Stripping collects each run of Mongolian-block characters and joiners before writing
 * it, since whether its controls go depends on the whole run.
 */
#include "TolvCore/Translation/translation_input.h"

#include <algorithm>

#include <QList>
#include <QString>

#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Text/script_detector.h"

namespace tolv::core {
namespace {

bool inMongolianBlock(char32_t scalar) { return scalar >= 0x1800 && scalar <= 0x18AF; }
bool isJoiner(char32_t scalar) { return scalar == 0x200C || scalar == 0x200D; }
// Narrower than the block: Mongolian digits and punctuation extend a run but do not make its
// controls droppable.
bool isMongolianLetter(char32_t scalar) { return scalar >= 0x1820 && scalar <= 0x18AA; }
bool isDroppedControl(char32_t scalar) {
  return (scalar >= 0x180B && scalar <= 0x180D) || scalar == 0x180F || isJoiner(scalar);
}

bool holdsLegacyMongolian(const QList<uint>& scalars) {
  return std::ranges::any_of(scalars, [](uint s) { return s >= 0xE234 && s <= 0xE34F; });
}

}  // namespace

TranslationInput TranslationInput::make(std::string_view text, std::string_view source) {
  const auto scalars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
  TranslationInput input;
  input.text = stripMongolianFormatControls(holdsLegacyMongolian(scalars) ? MvfEncoder::toUnicode(text)
                                                                          : std::string(text));
  if (source == "auto") {
    if (const auto detected = ScriptDetector::detect(input.text)) input.source = std::string(*detected);
  } else {
    input.source = std::string(source);
  }
  return input;
}

std::string TranslationInput::stripMongolianFormatControls(std::string_view text) {
  const auto scalars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
  std::u32string output;
  output.reserve(static_cast<std::size_t>(scalars.size()));
  std::u32string run;
  // U+1820 U+180B U+1821 comes out as U+1820 U+1821, while the joiner between two emoji forms a
  // run without a letter and stays.
  const auto flush = [&] {
    // Controls only shape Mongolian letters; a run without one keeps them.
    if (std::ranges::any_of(run, isMongolianLetter)) {
      std::ranges::copy_if(run, std::back_inserter(output), [](char32_t s) { return !isDroppedControl(s); });
    } else {
      output += run;
    }
    run.clear();
  };
  for (const auto scalar : scalars) {
    const auto value = static_cast<char32_t>(scalar);
    if (inMongolianBlock(value) || isJoiner(value)) {
      run.push_back(value);
      continue;
    }
    flush();
    output.push_back(value);
  }
  // The text may end inside a run, which would otherwise be lost.
  flush();
  return QString::fromUcs4(output.data(), static_cast<qsizetype>(output.size())).toStdString();
}

}  // namespace tolv::core
