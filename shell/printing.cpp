/*
 * Keeps one printer name in a file-level string and opens PDF print jobs on it. ChoosePrinter or
 * EnsurePrinter fills the name; the page aspect and StartPrintJob only read it, so without a name
 * they give 0 and null. A job turns page fractions into device pixels and passes the work on to
 * the platform's PDF job, until Finish ends it.
 */
#include "shell/printing.h"

#include <vector>

#include "config/product.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/pdf_printing.h"
#include "shell/narrow_text.h"

namespace {

constexpr uint32_t kTextChoosePrinter = 26901;

// The remembered printer; user-interface thread only.
std::string gPrinter;

} // namespace

void ChoosePrinter(std::string& name) {
    std::string list;
    // Each name brings its own line break, so the list can follow the question's text directly.
    for (const std::string& printer : nPlatform::ListPrinters())
        list += "\n" + printer;
    cWString question = nBase::nUserInteraction::LocalizedText(kTextChoosePrinter);
    question += MultiByteToWString(list.c_str(), 1);
    cWString answer = MultiByteToWString(gPrinter.c_str(), 1);
    if (!nBase::nUserInteraction::AskText(question, answer))
        return;
    const std::string chosen = Trimmed(Narrow(answer));
    if (chosen.empty() || !nPlatform::PrinterExists(chosen))
        return;
    gPrinter = chosen;
    name = gPrinter;
}

bool EnsurePrinter(std::string& name) {
    if (gPrinter.empty()) {
        std::string standard;
        // The default is remembered like a choice: a later change of the system default goes
        // unnoticed until ForgetPrinter.
        if (nPlatform::GetDefaultPrinter(standard))
            gPrinter = standard;
    }
    if (gPrinter.empty())
        return false;
    name = gPrinter;
    return true;
}

const std::string& GetChosenPrinter() {
    return gPrinter;
}

double GetPrinterPageAspect() {
    if (gPrinter.empty())
        return 0.0;
    const nPlatform::cPrinterPage page = nPlatform::GetPrinterPage(gPrinter);
    // A page without a usable size also gives 0, which keeps the division defined.
    if (page.widthMillimetres <= 0.0 || page.heightMillimetres <= 0.0)
        return 0.0;
    return page.widthMillimetres / page.heightMillimetres;
}

void ForgetPrinter() {
    gPrinter.clear();
}

cPrintJob* StartPrintJob() {
    if (gPrinter.empty())
        return nullptr;
    std::unique_ptr<nPlatform::cPdfPrintJob> pdf = nPlatform::cPdfPrintJob::Start(gPrinter, GetProductName());
    if (!pdf)
        return nullptr;
    // The constructor is private to this friend, so make_unique cannot be used; the caller owns
    // the job until Finish.
    auto* job = new cPrintJob();
    job->mJob = std::move(pdf);
    return job;
}

// Defined here because the header only forward-declares cPdfPrintJob, and unique_ptr needs the
// complete type to delete it.
cPrintJob::~cPrintJob() = default;

int32_t cPrintJob::StartPage() {
    return mJob->StartPage();
}

int32_t cPrintJob::EndPage() {
    return mJob->EndPage();
}

int32_t cPrintJob::PageWidth() const {
    return mJob->GetPage().widthPixels;
}

int32_t cPrintJob::PageHeight() const {
    return mJob->GetPage().heightPixels;
}

void cPrintJob::DrawImage(const cRGBABlock* image, double widthFraction, double heightFraction, double centreX,
                          double centreY) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t w = PageWidth();
    const int32_t h = PageHeight();
    const int32_t width = int32_t(w * widthFraction);
    const int32_t height = int32_t(h * heightFraction);
    // On a page 2480 pixels wide, fraction 0.5 centred at 0.5 gives width 1240 and left 1240 - 620
    // = 620.
    const int32_t left = int32_t(w * centreX) - width / 2;
    const int32_t top = int32_t(h * centreY) - height / 2;
    mJob->DrawImage(reinterpret_cast<const uint8_t*>(image->Row(0)), image->Width(), image->Height(),
                    image->Width() * 4, left, top, width, height);
}

void cPrintJob::DrawText(const char* text, double x, double y) {
    if (text == nullptr)
        return;
    mJob->DrawText(text, int32_t(PageWidth() * x), int32_t(PageHeight() * y));
}

bool cPrintJob::Finish() {
    const bool ok = mJob->Finish();
    // The job is freed on failure too, so the caller must not touch or delete it afterwards.
    delete this;
    return ok;
}
