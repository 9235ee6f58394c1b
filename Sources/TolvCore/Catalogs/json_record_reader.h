#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolv::core {

// Reads JSON records whose members must have given types, as the resources
// that ship with the program describe them. The first fault is kept with the
// path of the member ("surface.sheen.light.top: 需要数字"); after a fault every
// read gives a neutral value, so a decoder reads straight through and checks
// `fault()` once. A required member must be present and of its type; an
// optional one may also be missing or null. Members not asked for are
// ignored.
class JsonRecordReader {
 public:
  // One object of the document; reading a member of a non-object is a fault.
  class Record {
   public:
    double number(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    // A JSON number without a fraction that fits 64 bits.
    std::int64_t integer(std::string_view key) const;
    std::string string(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    Record record(std::string_view key) const;
    std::optional<Record> optionalRecord(std::string_view key) const;
    // The elements of a required array member.
    const nlohmann::json::array_t& array(std::string_view key) const;
    // The record of one array element, for the elements of `array`.
    Record element(const nlohmann::json& value, std::size_t index, std::string_view arrayKey) const;

   private:
    friend class JsonRecordReader;
    Record(const nlohmann::json* value, std::string path, JsonRecordReader* reader);
    // The member, or null (noting a fault unless `optional`) when missing.
    const nlohmann::json* member(std::string_view key, bool optional) const;
    std::string pathOf(std::string_view key) const;

    const nlohmann::json* value_;
    std::string path_;
    JsonRecordReader* reader_;
  };

  JsonRecordReader() = default;
  JsonRecordReader(const JsonRecordReader&) = delete;
  JsonRecordReader& operator=(const JsonRecordReader&) = delete;

  // The top-level value as a record.
  Record root(const nlohmann::json& document);
  // Notes a fault found by the decoder itself (a value out of its set).
  void fail(std::string message);
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  std::optional<std::string> fault_;
};

}  // namespace tolv::core
