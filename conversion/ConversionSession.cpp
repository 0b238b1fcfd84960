/*
 * Fills the session variant that makes the mixer session convert old scene records and write the
 * old-presets file format.
 */
#include "conversion/ConversionSession.h"

#include "conversion/SceneConversion.h"
#include "presets/BackupImage.h"

namespace conversion {

// The converter's record sizes must match the backup blocks and the framer's old scene length, or
// the build fails.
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

} // namespace conversion
