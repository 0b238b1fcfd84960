#include "conversion/ConversionProgram.h"

#include "conversion/ConversionDialog.h"
#include "conversion/ConversionSession.h"

namespace conversion {

TMainForm::Options mainFormOptions(TMainForm::Options base) {
    base.converter = true;
    base.session = sessionVariant();
    base.presetDialog = [](TMainForm& form) {
        TPrsetSaveLoadForm dialog(form.session(), form.data(), &form);
        // Asked as the dialog opens: a serial link has not asked yet.
        form.session().sendVersionQuery();
        dialog.exec();
    };
    return base;
}

} // namespace conversion
