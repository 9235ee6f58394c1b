/*
 * Splits an interleaved image into planes, lays them one after another in a single buffer and
 * marks the result CHW, so that operators calling RequireHWC refuse it afterwards.
 */
#include "kit/vision/processors/hwc2chw.h"

namespace nuvesk::ocr::fastdeploy::vision {

cv::Mat PlanesToCHW(const std::vector<cv::Mat>& planes) {
  const cv::Mat& first = planes.front();
  const int channels = static_cast<int>(planes.size());
  cv::Mat chw(first.rows, first.cols, CV_MAKETYPE(first.depth(), channels));
  const std::size_t plane_bytes = first.total() * first.elemSize1();
  for (int c = 0; c < channels; ++c) {
    // A header over plane c's part of the buffer. Its size and type match the plane, so copyTo
    // writes there instead of allocating. With 2x3 float planes, plane_bytes is 24 and plane 2
    // starts at byte 48.
    cv::Mat target(first.rows, first.cols, first.depth(), chw.data + c * plane_bytes);
    planes[static_cast<std::size_t>(c)].copyTo(target);
  }
  return chw;
}

bool HWC2CHW::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  std::vector<cv::Mat> planes;
  cv::split((*mat->GetOpenCVMat()), planes);
  if (planes.empty()) return false;
  mat->SetMat(PlanesToCHW(planes));
  mat->layout = Layout::CHW;
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
