/*
 * Takes one tensor type through its storage states, owned, shared with another tensor and backed
 * by outside memory, and back to owned on a resize.
 */
#include "kit/fd_tensor.h"

#include <gtest/gtest.h>

namespace {

using namespace nuvesk::ocr::fastdeploy;

TEST(KitTensor, OwnsOrSharesItsData) {
  FDTensor owned;
  owned.Resize({2, 3}, FDDataType::FP32, "x");
  EXPECT_EQ(owned.name, "x");
  EXPECT_EQ(owned.Numel(), 6);
  EXPECT_EQ(owned.Nbytes(), 24u);
  EXPECT_FALSE(owned.IsShared());

  FDTensor view;
  view.ShareFrom(owned);
  EXPECT_TRUE(view.IsShared());
  EXPECT_EQ(view.Data(), owned.Data());
  EXPECT_EQ(view.shape, owned.shape);

  auto memory = std::make_shared<std::vector<int64_t>>(4, 7);
  FDTensor external;
  external.SetExternalData({4}, FDDataType::INT64, memory->data(), Device::CPU, memory);
  const void* data = memory->data();
  // The tensor must now hold the last reference to the vector; without it the reads below would
  // touch freed memory.
  memory.reset();
  EXPECT_EQ(external.Data(), data);
  EXPECT_EQ(static_cast<const int64_t*>(external.Data())[3], 7);

  external.Resize({1}, FDDataType::UINT8);
  EXPECT_FALSE(external.IsShared());
  EXPECT_EQ(external.Nbytes(), 1u);
  EXPECT_THROW(external.Resize({-1}, FDDataType::UINT8), std::invalid_argument);
}

}  // namespace
