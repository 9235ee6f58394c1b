/*
 * Walks a parsed JSON document through light records, each holding a pointer to its value, its
 * path for messages and the reader that collects the fault. Every typed read goes through
 * member(), which finds the value or returns null, and then checks the type itself. The document
 * and the reader must outlive the records, which own neither.
 */
#include "TolvCore/Catalogs/json_record_reader.h"

#include "TolvCore/Base/json_integer.h"

namespace tolv::core {
namespace {

// Stands in for a nested record that could not be read, so that value_ is never null and callers
// can go on reading.
const nlohmann::json& nullValue() {
  static const nlohmann::json value;
  return value;
}

const nlohmann::json::array_t& emptyArray() {
  static const nlohmann::json::array_t value;
  return value;
}

}  // namespace

JsonRecordReader::Record JsonRecordReader::root(const nlohmann::json& document) {
  if (!document.is_object()) fail("文档需要是 JSON 对象");
  return Record(&document, "", this);
}

void JsonRecordReader::fail(std::string message) {
  // The first fault wins, as later ones may merely follow from it.
  if (!fault_) fault_ = std::move(message);
}

JsonRecordReader::Record::Record(const nlohmann::json* value, std::string path, JsonRecordReader* reader)
    : value_(value), path_(std::move(path)), reader_(reader) {}

std::string JsonRecordReader::Record::pathOf(std::string_view key) const {
  // Members of the root have no prefix: "motion" stays as it is, and "enterMs" inside it becomes
  // "motion.enterMs".
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const nlohmann::json* JsonRecordReader::Record::member(std::string_view key, bool optional) const {
  // A non-object needs no new fault here, because root, record, optionalRecord and element note
  // one when they create such a record.
  if (reader_->fault_ || !value_->is_object()) return nullptr;
  const auto it = value_->find(key);
  // An explicit null counts as missing, so it is a fault for a required member and simply absent
  // for an optional one.
  if (it == value_->end() || it->is_null()) {
    if (!optional) reader_->fail(pathOf(key) + ": 缺少");
    return nullptr;
  }
  return &*it;
}

double JsonRecordReader::Record::number(std::string_view key) const {
  const auto* value = member(key, false);
  if (value == nullptr) return 0;
  // Integers pass as well: 3 is read as 3.0.
  if (!value->is_number()) {
    reader_->fail(pathOf(key) + ": 需要数字");
    return 0;
  }
  return value->get<double>();
}

std::optional<double> JsonRecordReader::Record::optionalNumber(std::string_view key) const {
  const auto* value = member(key, true);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) {
    reader_->fail(pathOf(key) + ": 需要数字");
    return std::nullopt;
  }
  return value->get<double>();
}

std::int64_t JsonRecordReader::Record::integer(std::string_view key) const {
  const auto* value = member(key, false);
  if (value == nullptr) return 0;
  // 1.0 is the integer 1; a fraction or a value past 64 bits is not one.
  if (const auto integer = exactInt64(*value)) return *integer;
  reader_->fail(pathOf(key) + ": 需要整数");
  return 0;
}

std::string JsonRecordReader::Record::string(std::string_view key) const {
  const auto* value = member(key, false);
  if (value == nullptr) return {};
  if (!value->is_string()) {
    reader_->fail(pathOf(key) + ": 需要字符串");
    return {};
  }
  return value->get<std::string>();
}

std::optional<std::string> JsonRecordReader::Record::optionalString(std::string_view key) const {
  const auto* value = member(key, true);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    reader_->fail(pathOf(key) + ": 需要字符串");
    return std::nullopt;
  }
  return value->get<std::string>();
}

JsonRecordReader::Record JsonRecordReader::Record::record(std::string_view key) const {
  const auto* value = member(key, false);
  if (value != nullptr && !value->is_object()) reader_->fail(pathOf(key) + ": 需要对象");
  // The null placeholder is used only once a fault is noted, so reads from it give neutral values.
  return Record(value != nullptr ? value : &nullValue(), pathOf(key), reader_);
}

std::optional<JsonRecordReader::Record> JsonRecordReader::Record::optionalRecord(std::string_view key) const {
  const auto* value = member(key, true);
  if (value == nullptr) return std::nullopt;
  // A value of the wrong type still yields a record, not nullopt; the fault makes its reads
  // neutral.
  if (!value->is_object()) reader_->fail(pathOf(key) + ": 需要对象");
  return Record(value, pathOf(key), reader_);
}

const nlohmann::json::array_t& JsonRecordReader::Record::array(std::string_view key) const {
  const auto* value = member(key, false);
  if (value == nullptr) return emptyArray();
  if (!value->is_array()) {
    reader_->fail(pathOf(key) + ": 需要数组");
    return emptyArray();
  }
  // Refers into the document without copying, so the elements live only as long as it does.
  return value->get_ref<const nlohmann::json::array_t&>();
}

JsonRecordReader::Record JsonRecordReader::Record::element(const nlohmann::json& value, std::size_t index,
                                                           std::string_view arrayKey) const {
  // The index makes a faulty element traceable: element 2 of "stops" under "surface" is
  // "surface.stops[2]".
  auto path = pathOf(arrayKey) + "[" + std::to_string(index) + "]";
  if (!value.is_object()) reader_->fail(path + ": 需要对象");
  return Record(&value, std::move(path), reader_);
}

}  // namespace tolv::core
