#include "sdk/ocr_param.h"

#include "sdk/nuvesk_data_set.h"

namespace nuvesk::ocr {

OcrParam::~OcrParam() {
  if (replacement_table) NuveskDataSet<NuveskReplacementTable>::GetInstance().ReleaseData(replacement_table);
  replacement_table.reset();
}

}  // namespace nuvesk::ocr
