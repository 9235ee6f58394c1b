#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "chinese/pinyin/keys.h"

namespace tolv::tools {

// The everyday pinyin the decoder benchmark types letter by letter, and the
// tests that hold its pages fixed: words, phrases and whole sentences.
inline constexpr const char* kZhBenchInputs[] = {
    // words
    "nihao", "xiexie", "zaijian", "zhongguo", "beijing", "shanghai", "pengyou", "gongzuo", "xuexi", "diannao",
    "shouji", "jintian", "mingtian", "tianqi", "duibuqi", "meiguanxi",
    // phrases
    "nihaoshijie", "zhongguoren", "woaini", "dajiahao", "zhidaole", "henhaochi", "xiexienide", "womenzouba",
    // sentences
    "jintiantianqihenhao", "womenyiqiquchifan", "wojintianhenmang", "qingwenxishoujianzainali",
    "zheshiyigehenhaodewenti", "woxiangmaiyibenshu", "tazaijialikandianshi", "mingtianjiandian"};

// The keypad set: some of the same pinyin, typed as digits.
inline constexpr const char* kZhBenchKeypadInputs[] = {"nihao",
                                                       "xiexie",
                                                       "zhongguo",
                                                       "pengyou",
                                                       "jintian",
                                                       "nihaoshijie",
                                                       "zhongguoren",
                                                       "woaini",
                                                       "dajiahao",
                                                       "wojintianhenmang",
                                                       "jintiantianqihenhao",
                                                       "womenyiqiquchifan"};

// The keys typed for each input of a layout's set.
inline std::vector<std::string> zh_bench_typed_inputs(std::uint32_t layout) {
  std::vector<std::string> inputs;
  if (layout == ime::pinyin::kLayoutT9) {
    for (const char* pinyin : kZhBenchKeypadInputs) inputs.push_back(ime::pinyin::keys_of(pinyin, layout));
  } else {
    inputs.assign(std::begin(kZhBenchInputs), std::end(kZhBenchInputs));
  }
  return inputs;
}

}  // namespace tolv::tools
