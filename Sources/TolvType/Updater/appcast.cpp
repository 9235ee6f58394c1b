#include "TolvType/Updater/appcast.h"

#include <algorithm>
#include <charconv>

#include <QByteArray>
#include <QXmlStreamReader>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Foundation/service_request.h"

namespace tolv::app {
namespace {

bool isHexDigest(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool isSignature(std::string_view text) {
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())), QByteArray::AbortOnBase64DecodingErrors);
  return decoded && decoded.decoded.size() == 64;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string lowerHex(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
  return text;
}

// Reads one item; the reader stands on its start element. Gives the item
// when it is usable.
std::optional<AppcastItem> readItem(QXmlStreamReader& reader) {
  AppcastItem item;
  bool hasEnclosure = false;
  bool lengthValid = true;
  while (reader.readNextStartElement()) {
    const auto name = reader.name();
    if (name == QLatin1String("description")) {
      item.description = reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    } else if (name == QLatin1String("version")) {
      item.version = core::trimmingWhitespaceAndNewlines(reader.readElementText().toStdString());
    } else if (name == QLatin1String("shortVersionString")) {
      item.displayVersion = core::trimmingWhitespaceAndNewlines(reader.readElementText().toStdString());
    } else if (name == QLatin1String("enclosure")) {
      const auto attributes = reader.attributes();
      item.url = attributes.value(QLatin1String("url")).toString().toStdString();
      item.sha256 = attributes.value(QLatin1String("sha256")).toString().toStdString();
      item.signature = attributes.value(QLatin1String("edSignature")).toString().toStdString();
      if (attributes.hasAttribute(QLatin1String("length"))) {
        const auto length = decimal(attributes.value(QLatin1String("length")).toString().toStdString());
        lengthValid = length.has_value();
        item.length = length.value_or(0);
      }
      hasEnclosure = true;
      reader.skipCurrentElement();
    } else {
      reader.skipCurrentElement();
    }
  }
  if (reader.hasError()) return std::nullopt;
  if (!hasEnclosure || !lengthValid || !Appcast::buildNumber(item.version)) return std::nullopt;
  if (!core::acceptedServiceAddress(item.url) || !isHexDigest(item.sha256) || !isSignature(item.signature)) {
    return std::nullopt;
  }
  item.sha256 = lowerHex(item.sha256);
  if (item.displayVersion.empty()) item.displayVersion = item.version;
  return item;
}

}  // namespace

std::optional<std::int64_t> Appcast::buildNumber(std::string_view version) {
  const auto value = decimal(version);
  if (!value || *value == 0 || *value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

std::optional<std::vector<AppcastItem>> Appcast::parse(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss")) return std::nullopt;
  std::vector<AppcastItem> items;
  bool hasChannel = false;
  while (reader.readNextStartElement()) {
    if (reader.name() != QLatin1String("channel") || hasChannel) {
      reader.skipCurrentElement();
      continue;
    }
    hasChannel = true;
    while (reader.readNextStartElement()) {
      if (reader.name() == QLatin1String("item")) {
        if (auto item = readItem(reader)) items.push_back(std::move(*item));
      } else {
        reader.skipCurrentElement();
      }
    }
  }
  // Everything after the root must be well-formed too.
  while (!reader.atEnd()) reader.readNext();
  if (reader.hasError() || !hasChannel) return std::nullopt;
  return items;
}

std::optional<AppcastItem> Appcast::newest(const std::vector<AppcastItem>& items, std::int64_t localBuild) {
  const AppcastItem* best = nullptr;
  std::int64_t bestBuild = localBuild;
  for (const auto& item : items) {
    const auto build = buildNumber(item.version);
    if (build && *build > bestBuild) {
      best = &item;
      bestBuild = *build;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace tolv::app
