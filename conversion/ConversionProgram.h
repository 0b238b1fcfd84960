#pragma once
// The conversion tool is the utility's main window and session with the
// differences that these options switch on: old scene records converted on
// the way to an ".oldPts" file, the version query on a TCP link, and the
// conversion dialog behind the "Preset Conversion" button.
#include "app/MainForm.h"
#include "conversion/ConversionSession.h"

namespace conversion {

// The main window options of the conversion tool, on top of base (folders,
// discovery settings and the like).
TMainForm::Options mainFormOptions(TMainForm::Options base = {});

} // namespace conversion
