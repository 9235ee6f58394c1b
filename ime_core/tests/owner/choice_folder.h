#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/query_fixture.h"
#include "learning/choice_receipt/choice_query.h"

namespace ime::testing {

// A small Chinese folder opened as the engine opens one: words with their
// readings, and static readings for every syllable they use. Its pages put
// one word before a close rival: 时间 before 事件 for "shijian", 是 before
// 时 for "shi", 中国人 before 中国 人 for "zhongguoren".
class ChoiceFolder {
 public:
  ChoiceFolder() : folder_("zh", words()) {
    folder_.tables["_translit.tsv"] =
        "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n中国人\tzhong'guo'ren\n我\two\n们\tmen\n"
        "我们\two'men\n是\tshi\n时\tshi\n事\tshi\n时间\tshi'jian\n事件\tshi'jian\n间\tjian\n件\tjian\n"
        "实践\tshi'jian\n实\tshi\n践\tjian\n";
    folder_.tables["_reading.tsv"] =
        "中\tzhong\t5\n国\tguo\t5\n人\tren\t5\n我\two\t5\n们\tmen\t5\n是\tshi\t5\n时\tshi\t4\n事\tshi\t3\n"
        "间\tjian\t5\n件\tjian\t4\n实\tshi\t2\n践\tjian\t2\n";
  }

  engine::Engine open() { return folder_.open(); }
  LanguageFolder& files() { return folder_.folder; }

  static std::vector<tolv::tools::WordValue> words() {
    return {{"中", 20},   {"国", 15},   {"中国", 30}, {"人", 25},   {"中国人", 12}, {"我", 50},
            {"们", 10},   {"我们", 40}, {"是", 60},   {"时", 30},   {"事", 20},     {"时间", 40},
            {"事件", 36}, {"间", 5},    {"件", 5},    {"实践", 10}, {"实", 6},      {"践", 2}};
  }

 private:
  QueryFolder folder_;
};

// A query as learning asks it: no syllable row, `rows` rows, no mode.
inline choice_receipt::ChoiceQuery choice_query(std::string keys, std::vector<std::string> context = {},
                                                std::uint64_t rows = 5) {
  choice_receipt::ChoiceQuery query;
  query.keys = std::move(keys);
  query.context = std::move(context);
  query.desired_count = rows;
  return query;
}

}  // namespace ime::testing
