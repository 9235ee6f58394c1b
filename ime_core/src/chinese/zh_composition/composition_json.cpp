#include "chinese/zh_composition/composition_json.h"

#include "text/json/json_dump.h"

namespace ime::zh_composition {

std::string_view span_kind_name(SpanKind kind) {
  switch (kind) {
    case SpanKind::kSyllable:
      return "syllable";
    case SpanKind::kOpen:
      return "open";
    case SpanKind::kAbbreviated:
      return "abbreviated";
    case SpanKind::kCorrected:
      return "corrected";
    case SpanKind::kRaw:
      return "raw";
    case SpanKind::kSeparator:
      return "separator";
  }
  return "raw";
}

Result<std::string, QueryCancelled> zh_composition_json_controlled(const ZhComposition& composition,
                                                                   const ImeQueryToken* token) {
  std::string out = "{\"keys\":";
  json::append_str(out, composition.keys);
  out += ",\"spans\":[";
  for (std::size_t i = 0; i < composition.spans.size(); ++i) {
    if (cancelled(token)) return QueryCancelled{};
    const ZhCompositionSpan& span = composition.spans[i];
    if (i > 0) out.push_back(',');
    out += "{\"start\":";
    json::append_uint(out, span.start);
    out += ",\"end\":";
    json::append_uint(out, span.end);
    out += ",\"kind\":";
    json::append_str(out, span_kind_name(span.kind));
    out += ",\"text\":";
    json::append_str(out, span.text);
    out.push_back('}');
  }
  if (cancelled(token)) return QueryCancelled{};
  out += "]}";
  return out;
}

}  // namespace ime::zh_composition
