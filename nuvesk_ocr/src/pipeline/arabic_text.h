#pragma once

#include <string>

namespace nuvesk::ocr::fastdeploy::pipeline {

// The recogniser writes every line left to right as it appears in the crop.
// These rewrite one such line of right-to-left text into reading order.
// Both work on whole characters; bytes that begin none are dropped.

// General Arabic-script text: the line is reversed character by character,
// except that each stretch of left-to-right material (digits, printable
// ASCII other than the space, and a fixed list of signs) keeps its order.
std::string ArabicReadingOrder(const std::string& line);

// Quranic text: everything is reversed except runs of Arabic-Indic digits;
// space runs shrink to one, spaces at the ends go, and every digit run is
// set off from its neighbours by single spaces.
std::string ArabicQuranReadingOrder(const std::string& line);

}  // namespace nuvesk::ocr::fastdeploy::pipeline
