#include "conversion/ConversionProgram.h"

#include "conversion/ConversionDialog.h"
#include "conversion/SceneConversion.h"
#include "presets/BackupImage.h"

namespace conversion {

static_assert(OLD_SCENE_RECORD_SIZE == OLD_SCENE_BLOCK_SIZE);
static_assert(SCENE_RECORD_SIZE == SCENE_BLOCK_SIZE);
static_assert(OLD_SCENE_RECORD_SIZE == RecvFramer::OLD_SCENE_BACKUP_SIZE);

SessionVariant sessionVariant() {
    SessionVariant v;
    v.sceneBackupLength = OLD_SCENE_RECORD_SIZE;
    v.convertScene = &convertScene;
    v.fileFormat = &oldPresetsFormat();
    v.versionQueryOnTcpLink = true;
    v.logShortFrames = true;
    return v;
}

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
