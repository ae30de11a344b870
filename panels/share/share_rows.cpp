#include "panels/share/share_rows.h"

#include <algorithm>
#include <ctime>

#include "config/localisation.h"
#include "foundation/guid.h"
#include "foundation/rect.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/share/share_manager_panel.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_user.h"

namespace nShareRows {

namespace {

constexpr int32_t kRowSelectedColour = 34;
constexpr int32_t kRowFaceColour = 44;
constexpr uint32_t kRowTextProjectNotOpened = 9580068;
constexpr uint32_t kRowTextFileDamaged = 2350;
constexpr uint32_t kRowTextKindProject = 74001;
constexpr uint32_t kRowTextKindClip = 74002;
constexpr uint32_t kRowTextKindPackage = 74003;
constexpr uint32_t kRowTextAwaiting = 74004;
constexpr uint32_t kRowTextCompleted = 74005;
constexpr uint32_t kRowTextFailed = 74006;
constexpr uint32_t kRowTextCancelled = 74007;
constexpr uint32_t kRowTextAccept = 74008;
constexpr uint32_t kRowTextRefuse = 74009;
constexpr uint32_t kRowTextFavourite = 74010;
constexpr uint32_t kRowTextOnlineOnly = 74011;
constexpr uint32_t kRowTextRemove = 74012;
constexpr uint32_t kRowTextIntoCurrent = 74027;
constexpr uint32_t kRowTextAsNew = 74028;

// What a row's window keeps: the AUID of its user and, for a job row, the job's id. The owner is found again through
// the share manager at every event, so that a row never reaches a user or job that has gone.
struct cRowOwner {
    cGUID user;
    cGUID job;
    bool isJob = false;
};

cShareUser* RowUser(cAIRequester* row) {
    const auto* owner = static_cast<const cRowOwner*>(cAIRequester::GetUserData(row));
    return owner != nullptr ? cShareManager::Get()->FindUser(owner->user) : nullptr;
}

cShareFileJob* RowJob(cAIRequester* row) {
    const auto* owner = static_cast<const cRowOwner*>(cAIRequester::GetUserData(row));
    cShareUser* user = owner != nullptr ? cShareManager::Get()->FindUser(owner->user) : nullptr;
    return user != nullptr ? dynamic_cast<cShareFileJob*>(user->FindService(owner->job)) : nullptr;
}

void ForgetOwner(cAIRequester* row) {
    delete static_cast<cRowOwner*>(cAIRequester::GetUserData(row));
    cAIRequester::SetUserData(row, nullptr);
}

// A row window in the panel's gadget at the rectangle, relative to the gadget.
cAIRequester* MakeRow(cAIRequester* panel, int32_t gadgetId, const cIntRect& rect, tAIEventCallback callback,
                      const cRowOwner& owner) {
    cAIRequester* row = CreateChildRequester(cIntRect{false, 0, 0, rect.width, rect.height}, kRowFlags, cWString(),
                                             callback);
    if (row == nullptr)
        return nullptr;
    cAIRequester::SetUserData(row, new cRowOwner(owner));
    if (cAIRequester::AttachChildRequester(panel, gadgetId, row) == 0) {
        ForgetOwner(row);
        cAIRequester::Delete(row);
        return nullptr;
    }
    cIntRect area{};
    panel->GetGadgetRect(gadgetId, &area);
    cAIRequester::MoveTo(row, UiScale(rect.x) - area.x, UiScale(rect.y) - area.y);
    row->Open();
    return row;
}

void MoveRowBy(cAIRequester* row, int32_t dx, int32_t dy) {
    if (row == nullptr || !IsRequesterValid(row))
        return;
    cAIRequester::MoveTo(row, row->mX + dx, row->mY + dy);
}

void DeleteRowWindow(cAIRequester*& row, cAIRequester*& panel) {
    cAIRequester* window = row;
    row = nullptr;
    panel = nullptr;
    if (window != nullptr && IsRequesterValid(window)) {
        ForgetOwner(window);
        cAIRequester::Delete(window);
    }
}

void ShowUserMenu(cShareUser& clicked) {
    cShareManager* manager = cShareManager::Get();
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kRowTextFavourite), 1, clicked.mFavorite ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kRowTextOnlineOnly), 10, manager->IsOnlineOnly() ? kMenuItemMarked : 0, nullptr,
                 nullptr);
    menu.AddItem(GetLocalizedText(kRowTextRemove), 20, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    nBase::cArrayRCA<cShareUser>* selected = manager->GetSelectedUsers();
    const bool anySelected = selected->Count() > 0;
    const cGUID clickedId = clicked.mAUID;
    switch (chosen) {
    case 1: {
        const bool favourite = !clicked.mFavorite;
        if (!anySelected)
            clicked.mFavorite = favourite;
        for (int32_t i = 0; i < selected->Count(); ++i)
            static_cast<cShareUser*>(selected->Get(i))->mFavorite = favourite;
        NotifyShareUsersChanged();
        break;
    }
    case 10:
        manager->SetOnlineOnly(!manager->IsOnlineOnly());
        NotifyShareUsersChanged();
        break;
    case 20:
        // A removed user's row goes with it.
        if (!anySelected) {
            if (cShareUser* user = manager->FindUser(clickedId)) {
                DeleteUserRow(*user);
                manager->RemoveUser(user);
            }
        }
        for (int32_t i = 0; i < selected->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(selected->Get(i));
            DeleteUserRow(*user);
            manager->RemoveUser(user);
        }
        NotifyShareUsersChanged();
        NotifyShareJobsChanged();
        break;
    default:
        break;
    }
    nBase::cRefCountObject::Release(selected);
}

int64_t UserRowEvent(cAIRequester* row, uint32_t code, void* data) {
    if (code == 101) {
        if (cShareUser* user = RowUser(row); user != nullptr && user->mRowWindow == row) {
            user->mRowWindow = nullptr;
            user->mPanelWindow = nullptr;
        }
        ForgetOwner(row);
        return 1;
    }
    cShareUser* user = RowUser(row);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (user == nullptr || pointer == nullptr)
        return 1;
    const int32_t answer = code == 160 ? 42 : 1;
    if ((code == 160 || code == 200) && pointer->buttons == 2) {
        ShowUserMenu(*user);
        return 42;
    }
    if ((code != 160 && code != 201) || pointer->buttons != 1)
        return 1;
    cShareManager* manager = cShareManager::Get();
    if ((pointer->modifiers & 2) != 0) {
        nBase::cArrayRCA<cShareUser>* selected = manager->GetSelectedUsers();
        const bool onlyThis = selected->Count() == 1 && selected->Get(0) == user;
        nBase::cRefCountObject::Release(selected);
        if (!onlyThis)
            user->mSelected = !user->mSelected;
        NotifyShareUserChanged(user->mAUID);
        NotifyShareJobsChanged();
    } else if ((pointer->modifiers & 1) == 0) {
        manager->ClearSelection();
        user->mSelected = true;
        NotifyShareUsersChanged();
        NotifyShareJobsChanged();
    }
    return answer;
}

// Opens the received file; one whose bytes do not open is named to the user as the file opener names it (a package's
// importer names its own problems).
void OpenAndName(cShareServerServiceSendFile& job, bool intoCurrent) {
    if (job.OpenReceivedFile(intoCurrent) != nShare::kShareNotOpened)
        return;
    if (job.GetKind() == kShareKindProject)
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kRowTextProjectNotOpened) + job.DocumentName());
    else
        nBase::nUserInteraction::WarningDefaultButton(job.DocumentName() + u"\n" +
                                                      GetLocalizedText(kRowTextFileDamaged));
}

void ChooseOpening(cShareServerServiceSendFile& job) {
    if (job.GetKind() != kShareKindClip) {
        OpenAndName(job, false);
        return;
    }
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kRowTextIntoCurrent), 1, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kRowTextAsNew), 2, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen == 1 || chosen == 2)
        OpenAndName(job, chosen == 1);
}

int64_t JobRowEvent(cAIRequester* row, uint32_t code, void* data) {
    if (code == 101) {
        if (cShareFileJob* job = RowJob(row); job != nullptr && job->mRowWindow == row) {
            job->mRowWindow = nullptr;
            job->mPanelWindow = nullptr;
        }
        ForgetOwner(row);
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    cShareFileJob* job = RowJob(row);
    if (code != 201 || pointer == nullptr || job == nullptr)
        return 1;
    const cGUID user = job->GetUser() != nullptr ? job->GetUser()->mAUID : cGUID();
    const bool receiving = IsReceiving(*job);
    switch (pointer->gadget) {
    case kJobCancel:
        job->SetCancelled();
        NotifyShareJobChanged(user, job->GetId());
        break;
    case kJobOpen:
        if (receiving && job->IsCompleted())
            ChooseOpening(static_cast<cShareServerServiceSendFile&>(*job));
        break;
    case kJobAccept:
    case kJobRefuse:
        if (!receiving)
            break;
        if (pointer->gadget == kJobAccept)
            job->SetAccepted();
        else
            job->SetCancelled();
        nShare::RequestShareButtonRefresh();
        NotifyShareUserChanged(user);
        NotifyShareJobChanged(user, job->GetId());
        break;
    default:
        break;
    }
    return 1;
}

// The row's colour on every gadget, the frame drawn.
void BeginRow(cAIRequester* row, uint32_t colour) {
    cAIRequester::BeginUpdate(row);
    cAIRequester::RemoveAllGadgets(row);
    row->mBackgroundColor = colour;
    row->DrawFrame();
}

void TakeRowColour(cAIRequester* row, int32_t id, uint32_t colour) {
    row->SetGadgetColor(id, colour, 0);
}

// A gadget image of the gadget's size, cleared (made when it has none).
cRGBABlock* GadgetCanvas(cAIRequester* row, int32_t id) {
    int32_t width = 0, height = 0;
    if (cAIRequester::GetGadgetSize(row, id, &width, &height) == 0 || width <= 0 || height <= 0)
        return nullptr;
    auto* image = new cRGBABlock(width, height);
    if (!image->HasPixels()) {
        delete image;
        return nullptr;
    }
    image->Clear();
    return image;
}

// A disc centred in the image, of radius half its smaller side, filled with the pixel value.
void FillRowDisc(cRGBABlock& image, uint32_t value) {
    const double radius = std::min(image.Width(), image.Height()) / 2.0;
    const double cx = image.Width() / 2.0, cy = image.Height() / 2.0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius)
                image.At(x, y) = ArgbPixel(value);
        }
}

uint32_t Tint(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const auto scale = [alpha](uint8_t c) { return uint32_t(c) * alpha / 255; };
    return (uint32_t(alpha) << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

uint32_t BarColour(const cShareFileJob& job, bool receiving) {
    const uint32_t base = GetSchemeColor(kRowSelectedColour);
    const uint8_t r = uint8_t(base >> 16), g = uint8_t(base >> 8), b = uint8_t(base);
    const uint8_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (job.IsCompleted())
        return receiving ? (uint32_t(64) << 24 | uint32_t(0) << 16 | uint32_t(40 * 64 / 255) << 8 | (64 * 64 / 255))
                         : Tint(mn, mx, mn, 128);
    if (job.IsFailed())
        return Tint(mx, mn, mn, 128);
    if (job.IsCancelled())
        return Tint(mx, mx, mn, 128);
    return Tint(r, g, b, 128);
}

cWString StartText(const cShareFileJob& job) {
    const std::time_t seconds = std::time_t(job.GetStartTime());
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%d/%m/%y %H:%M:%S", &local);
    cWString line = MultiByteToWString(text, 1);
    line += u" - ";
    if (job.GetUser() != nullptr)
        line += job.GetUser()->mName;
    return line;
}

} // namespace

bool IsReceiving(const cShareFileJob& job) {
    return dynamic_cast<const cShareServerServiceSendFile*>(&job) != nullptr;
}

int32_t CountPendingOffers(const cShareUser& user) {
    int32_t pending = 0;
    for (int32_t i = 0; i < user.CountReceiveServices(); ++i) {
        const cShareServerServiceSendFile* job = user.GetReceiveService(i);
        if (!job->IsAccepted() && !job->IsCancelled() && !job->IsFailed())
            ++pending;
    }
    return pending;
}

void CreateUserRow(cShareUser& user, cAIRequester* panel, int32_t gadgetId, const cIntRect& rect) {
    DeleteUserRow(user);
    user.mPanelWindow = panel;
    user.mRowWindow = MakeRow(panel, gadgetId, rect, &UserRowEvent, cRowOwner{user.mAUID, cGUID(), false});
}

void MoveUserRow(cShareUser& user, int32_t dx, int32_t dy) {
    MoveRowBy(user.mRowWindow, dx, dy);
}

void DeleteUserRow(cShareUser& user) {
    DeleteRowWindow(user.mRowWindow, user.mPanelWindow);
}

void DrawUserRow(cShareUser& user) {
    cAIRequester* row = user.mRowWindow;
    if (row == nullptr || !IsRequesterValid(row) || user.mPanelWindow == nullptr)
        return;
    const uint32_t colour = GetSchemeColor(user.mSelected ? kRowSelectedColour : kRowFaceColour);
    BeginRow(row, colour);
    const cIntRect inner = row->GetRect(3);
    row->AddText(kUserIcon, cIntRect{false, inner.x, inner.y + 2, 17, 17}, cWString());
    cAIRequester::SetGadgetImage(row, kUserIcon,
                                 LoadIconCopy(cWString(user.mOnline ? u"ShareUserOnline.dip" : u"ShareUserOffline.dip")),
                                 0);
    const int32_t countX = inner.x + inner.width - 17;
    const int32_t nameX = inner.x + 17 + 3;
    row->AddTextAligned(kUserName, cIntRect{false, nameX, inner.y + 2, std::max(countX - 4 - nameX, 1), 17},
                        user.mName, 0);
    TakeRowColour(row, kUserIcon, colour);
    TakeRowColour(row, kUserName, colour);
    if (const int32_t pending = CountPendingOffers(user); pending > 0) {
        row->AddText(kUserCount, cIntRect{false, countX, inner.y + 2, 17, 17}, cWString::Format(u"%d", pending));
        if (cRGBABlock* image = GadgetCanvas(row, kUserCount)) {
            FillRowDisc(*image, 0xC88080FFu);
            cAIRequester::SetGadgetImage(row, kUserCount, image, 0);
        }
        TakeRowColour(row, kUserCount, colour);
    }
    cAIRequester::EndUpdate(row);
}

void CreateJobRow(cShareFileJob& job, cAIRequester* panel, int32_t gadgetId, const cIntRect& rect) {
    DeleteJobRow(job);
    job.mPanelWindow = panel;
    job.mRowWindow = MakeRow(panel, gadgetId, rect, &JobRowEvent,
                             cRowOwner{job.GetUser() != nullptr ? job.GetUser()->mAUID : cGUID(), job.GetId(), true});
}

void MoveJobRow(cShareFileJob& job, int32_t dx, int32_t dy) {
    MoveRowBy(job.mRowWindow, dx, dy);
}

void DeleteJobRow(cShareFileJob& job) {
    DeleteRowWindow(job.mRowWindow, job.mPanelWindow);
}

cWString JobProgressText(const cShareFileJob& job) {
    if (job.IsCompleted())
        return GetLocalizedText(kRowTextCompleted);
    if (job.IsFailed())
        return GetLocalizedText(kRowTextFailed);
    if (job.IsCancelled())
        return GetLocalizedText(kRowTextCancelled);
    if (!job.IsAccepted())
        return GetLocalizedText(kRowTextAwaiting);
    return cWString::Format(u"%.1f", job.GetProgress() * 100) + u"%";
}

void DrawJobRow(cShareFileJob& job) {
    cAIRequester* row = job.mRowWindow;
    if (row == nullptr || !IsRequesterValid(row) || job.mPanelWindow == nullptr)
        return;
    const bool receiving = IsReceiving(job);
    const uint32_t colour = GetSchemeColor(kRowFaceColour);
    BeginRow(row, colour);
    const cIntRect inner = row->GetRect(3);
    const cIntRect icon{false, inner.x, inner.y + 2, 55, 55};
    const cIntRect button{false, inner.x + inner.width - 25, icon.y, 25, 55};
    const int32_t textX = icon.x + icon.width + 3;
    const int32_t textWidth = std::max(button.x - 4 - textX, 1);
    const cIntRect line1{false, textX, inner.y + 2, textWidth, 17};
    const cIntRect line2{false, textX, line1.y + 17 + 2, textWidth, 17};
    const cIntRect line3{false, textX, line2.y + 17 + 2, textWidth, 17};

    row->AddText(kJobIcon, icon, cWString());
    cAIRequester::SetGadgetImage(
        row, kJobIcon,
        LoadIconCopy(cWString(receiving ? u"MiscShareServicesReceiveFile.dip" : u"MiscShareServicesSendFile.dip")), 0);
    const uint32_t kindText = job.GetKind() == kShareKindProject ? kRowTextKindProject
                              : job.GetKind() == kShareKindClip  ? kRowTextKindClip
                                                                 : kRowTextKindPackage;
    // A received file is shown under the name its document gets, never as the peer wrote it.
    const cWString name =
        receiving ? static_cast<const cShareServerServiceSendFile&>(job).DocumentName() : job.GetName();
    row->AddTextAligned(kJobHeading, line1, GetLocalizedText(kindText) + u" : " + name, 0);
    const bool ended = job.IsCompleted() || job.IsCancelled() || job.IsFailed();
    if (!ended && (!receiving || job.IsAccepted())) {
        row->AddActionButton(kJobCancel, button, cWString());
        cAIRequester::SetGadgetImage(row, kJobCancel, LoadIconCopy(cWString(u"MiscShareServicesCancel.dip")), 0);
    }
    if (receiving && job.IsCompleted() &&
        static_cast<const cShareServerServiceSendFile&>(job).GetFile() != nullptr) {
        row->AddActionButton(kJobOpen, button, cWString());
        cAIRequester::SetGadgetImage(row, kJobOpen, LoadIconCopy(cWString(u"MiscShareServicesOpen.dip")), 0);
    }
    if (receiving && !job.IsAccepted() && !ended) {
        const int32_t half = (line2.width - 3) / 2;
        row->AddActionButton(kJobAccept, cIntRect{false, line2.x, line2.y, half, 17}, GetLocalizedText(kRowTextAccept));
        row->AddActionButton(kJobRefuse, cIntRect{false, line2.x + half + 3, line2.y, line2.width - half - 3, 17},
                             GetLocalizedText(kRowTextRefuse));
    } else {
        row->AddTextAligned(kJobProgress, line2, JobProgressText(job), 0);
        if (job.IsAccepted() || ended) {
            if (cRGBABlock* image = GadgetCanvas(row, kJobProgress)) {
                const double share = ended ? 1.0 : std::clamp(job.GetProgress(), 0.0, 1.0);
                const int32_t width = int32_t(image->Width() * share);
                const cRGBAPixel bar = ArgbPixel(BarColour(job, receiving));
                if (width > 0)
                    image->FillRect(0, 0, width - 1, image->Height() - 1, &bar);
                cAIRequester::SetGadgetImage(row, kJobProgress, image, 0);
            }
        }
    }
    row->AddTextAligned(receiving ? kJobReceiveStarted : kJobSendStarted, line3, StartText(job), 0);
    row->AddSeparator(kJobSeparator, 0, cIntRect{false, inner.x, inner.y + inner.height - 2, inner.width, 2},
                      cWString());
    for (const int32_t id : {kJobIcon, kJobHeading, kJobProgress, kJobSendStarted, kJobReceiveStarted})
        TakeRowColour(row, id, colour);
    cAIRequester::EndUpdate(row);
}

} // namespace nShareRows
