/*
 * Joins a localised sentence, the file's path and the caller's narrow reason, widened first, into
 * one message with newlines between them, shown by a single warning call.
 */
#include "formats/codecs/refusal_warning.h"

#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

namespace {

constexpr uint32_t kTextDamagedFile = 2350;

} // namespace

void WarnRefusedImageFile(const cFilePath& path, const std::string& reason) {
    cWString text = nBase::nUserInteraction::LocalizedText(kTextDamagedFile);
    text += u"\n";
    text += path.GetText();
    text += u"\n";
    text += MultiByteToWString(reason.c_str(), 1);
    nBase::nUserInteraction::WarningDefaultButton(text);
}
