/*
 * Carries out one request from start to end: it settles what interrupted loads left behind, opens
 * the device, builds the VPI file unless points are to be removed, delivers it, reports the result
 * and cleans up. One poi::VpiFile_t goes through these steps and carries the source files and the
 * results between them. The terminal sets its cancel event on an interrupt, and the device is
 * opened with the same event. Failures are worded as Failure_t in the step that knows what to
 * advise; the handlers at the end of Run deal with those that are not tied to one step.
 */
#include "Run.h"

#include <cerrno>
#include <set>

#include "Device.h"
#include "FIL_Exception.h"
#include "POI_FileWriter.h"
#include "POI_KeptCopy.h"
#include "POI_Registry.h"
#include "POI_SendFunctions.h"
#include "POI_VpiFile.h"
#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Folders.h"
#include "Platform_PropertyList.h"
#include "Progress.h"
#include "Review.h"
#include "Terminal.h"
#include "VDX_TaldexMassStorage.h"
#include "WIN_Application.h"
#include "WIN_Exception.h"
#include "XML_Document.h"

namespace app {
namespace {

// " (Input/output error)", or nothing when the system gave no reason.
std::wstring WithReason(int systemError) {
    return systemError == 0 ? L"" : L" (" + platform::SystemReason(systemError) + L')';
}

void Scan(poi::VpiFile_t& builder, std::wstring const& folder) {
    auto const cannotList = [&](int systemError) {
        return Failure_t{L"The folder " + folder + WithReason(systemError) +
                         L" cannot be read. Check its name and your permissions."};
    };
    // Asking first yields the system's reason for a folder that cannot be listed. The scan can
    // still fail afterwards, so both places share one message.
    if (int const error = platform::ListingError(folder); error != 0) throw cannotList(error);
    try {
        // The whole path counts for a tour, so how it was typed must not matter.
        builder.InitializeSourceFiles(platform::ResolvePath(folder).value_or(folder));
    } catch (win::FileError_t const& error) {
        throw cannotList(error.SystemError());
    }
    // A folder without usable files ends the load before anything is built or sent.
    if (builder.SourceFiles().empty()) {
        throw Failure_t{L"There are no .csv or .gpx files in " + folder +
                        L" or its sub-folders. Name the folder that holds them."};
    }
}

void Build(poi::VpiFile_t& builder, Request_t const& request, Terminal_t& terminal) {
    using Level_t = poi::Registry_t::PromptLevel_t;
    poi::Registry_t& settings = poi::Registry();
    // The settings are stored before anything else here, because the message below and the
    // converters in ReviewFiles read them back from the same registry. Without --units the
    // registry keeps the units it already had.
    settings.level.Set(request.isManual ? Level_t::Manual : Level_t::Express);
    if (request.units.IsKnown()) settings.units.Set(request.units.Value());

    Scan(builder, request.folder);
    Say(L"Reading speeds in " + settings.SpeedConverter().MajorSuffix() + L" (--units " +
        platform::FromNative(NameOf(settings.units.Get())) + L").");
    // The review edits the builder's own list, so it has to come before Create for the answers to
    // count.
    if (request.isManual) ReviewFiles(builder.SourceFiles(), terminal);
    try {
        builder.Create();
    } catch (glo::InvalidInput_t const& error) {
        throw Failure_t{error.Text()};
    } catch (poi::FileWriterError_t const& error) {
        int const reason = error.SystemError();
        // A failure without a system reason is treated as a lack of room. With ENOSPC the user is
        // told to make room or to set TMPDIR; with EACCES only TMPDIR is suggested, as freeing
        // space would not help.
        bool const isFull = reason == 0 || reason == ENOSPC || reason == EDQUOT || reason == EFBIG;
        std::wstring const file =
            reason == 0 ? L"" : L"The file " + builder.FilePath() + WithReason(reason) + L" could not be written. ";
        throw Failure_t{error.Text() + L'\n' + file +
                        (isFull ? L"Make room in " + platform::TemporaryFolder() + L", or set TMPDIR to another folder."
                                : L"Set TMPDIR to another folder.")};
    } catch (fil::FileError_t const& error) {
        throw Failure_t{L"The file " + error.Path() + WithReason(error.SystemError()) +
                        L" could be read when it was chosen, but not when the VPI file was written. Nothing was "
                        L"delivered."};
    }
}

// Whether the device is a receiver whose description gives no place for the points that could be used.
bool HasNoPlaceForPoints(vdx::Device_t const* device) {
    // The cast gives null for a null device and for a device that is not mass storage, and the
    // result is then false.
    auto const* const storage = dynamic_cast<vdx::TaldexMassStorage_t const*>(device);
    try {
        return storage &&
               storage->LocationForXfer(vdx::gcCustomPOI, vdx::gcVPI, L"Taldex", L"poi", vdx::XferDirection_t::ToUnit)
                   .empty();
    } catch (win::FileError_t const&) {
        return false;  // Then it is not known.
    }
}

// For the failures of which the library says nothing but the system's reason, if there is one.
std::wstring AdviceFor(poi::VpiFile_t const& builder, Target_t const& target, vdx::Device_t const* device,
                       int systemError) {
    // Over USB there is no destination path to name. A system reason there concerns reading the
    // built file, so that file is the one named.
    if (target.isUsb) {
        if (systemError == 0) return L"The upload was cut short. Try again.";
        return L"The upload was cut short, as the file " + builder.FilePath() + WithReason(systemError) +
               L" could not be read. Try again.";
    }
    // At most one of folder and volume is filled, so joining them gives whichever was chosen.
    std::wstring advice = L"The file could not be written to " + target.folder + target.volume +
                          WithReason(systemError) +
                          L". Check that you may write there, that there is room, and that nothing else has its name.";
    // The description is only suspected when the system gave no reason; with one, such as a full
    // card, that reason is explanation enough.
    if (systemError == 0 && HasNoPlaceForPoints(device)) {
        advice += L" The device description must give a location for CustomPOI on the volume.";
    }
    return advice;
}

// Sends the file and returns only on success. There are two ways to fail: Send gives false, or it
// throws because the old file was given up and could not be put back. The second needs its own
// message, since the points now exist only in the kept copy and the user has to be told where it
// is.
void Deliver(poi::VpiFile_t const& builder, Target_t const& target, vdx::Device_t const* device,
             Terminal_t const& terminal) {
    // Terminal_t counts each message shown through it. If the count has not moved when Send fails,
    // the user has not yet heard why, and AdviceFor explains; if it has, a short closing line will
    // do.
    std::size_t const messagesBefore = terminal.MessageCount();
    int systemError = 0;
    try {
        if (device ? builder.Send(*device, &systemError) : builder.Send(target.folder, &systemError)) return;
    } catch (poi::OldFileLost_t const& lost) {
        std::wstring const place = target.folder + target.volume;
        // A failure code of 0 stands for an interruption here, so no write error is claimed.
        std::wstring const what = lost.Failure() == 0
                                      ? L"The load was interrupted"
                                      : L"The file could not be written to " + place + WithReason(lost.Failure());
        throw Failure_t{what + L", and the old file " + lost.Destination() +
                        L", which had made room for it, could not be put back" + WithReason(lost.SystemError()) +
                        L". So " + place + L" now holds no custom points. The old file is kept as " + lost.Copy() +
                        L": copy it to " + lost.Destination() + L" to have them back."};
    }
    throw Failure_t{terminal.MessageCount() == messagesBefore
                        ? AdviceFor(builder, target, device, systemError)
                        : L"The file was not delivered" + WithReason(systemError) + L'.'};
}

void ReportLoad(poi::VpiFile_t const& builder, Target_t const& target, vdx::Device_t const* device) {
    std::size_t const count = builder.NumPointsTransferred();
    PrintResult(device ? poi::GetSuccessStr(*device, count) : poi::GetSuccessStr(target.folder, count));

    if (std::wstring const leftOut = builder.LeftOut().Summary(); !leftOut.empty()) PrintResult(leftOut);

    // The set lists a clip once even if it was noted several times, and puts the names in order.
    std::set const clips(builder.IncompatibleWavFiles().begin(), builder.IncompatibleWavFiles().end());
    if (!clips.empty()) PrintResult(L"These WAV files may not play, as they are not 16-bit mono PCM:");
    for (std::wstring const& clip : clips) PrintResult(L"  " + clip);
}

// The warning at the start and the check for lost changes at the end both take the path from here,
// so they speak of the same file.
std::wstring SettingsPath() {
    return platform::PreferencesPath(win::MainBundleIdentifier(), platform::PreferenceScope_t::User);
}

// Such a file is left alone, so that what it holds is not lost, and a damaged one can be mended by hand.
void WarnIfSettingsAreUnreadable() {
    std::wstring const path = SettingsPath();
    if (platform::CanReadPropertyList(path)) return;
    int const error = platform::PropertyListReadError(path);
    std::wstring why;
    if (auto const damage = platform::PropertyListDamage(path)) {
        auto const complaint = xml::XmlComplaint(path);
        // If the XML parser has no complaint, the file is well-formed but still not usable as
        // settings, and the text from PropertyListDamage is shown instead.
        why = L" " + (complaint ? L"It is not well-formed XML:\n" + *complaint : *damage) + L"\n";
    }
    std::wstring const named = error == 0 ? path : path + L" (" + platform::SystemReason(error) + L')';
    Say(L"The settings in " + named + L" could not be read." + (why.empty() ? L" " : why) +
        L"This run uses the defaults and keeps no settings.");
}

// What became of the old files that killed loads had given up to make room on a card.
void ReportKeptCopies() {
    using Outcome_t = poi::SettledCopy_t::Outcome_t;
    for (poi::SettledCopy_t const& settled : poi::SettleKeptCopies()) {
        // This opening needs a known place, so it is left out where settled.place may be empty.
        std::wstring const gaveUp =
            L"A load that was interrupted had removed the old file " + settled.place + L" to make room for its own. ";
        // What settled.failed names depends on the outcome: the folder that could not be synced
        // for PutBack, the unreadable record or the obstacle to putting the file back for Kept,
        // and the temporary folder for Unlisted.
        switch (settled.outcome) {
            case Outcome_t::PutBack:
                Say(gaveUp + L"It is back in its place" +
                    (settled.systemError == 0
                         ? L"."
                         : L", but it may not be safe until the card is ejected properly: its folder " +
                               settled.failed + L" could not be synced" + WithReason(settled.systemError) + L'.'));
                break;
            case Outcome_t::Kept:
                // Without a place there is nowhere to tell the user to copy the file to, so only
                // the copy and its record are named.
                if (settled.place.empty()) {
                    Say(L"A load that was interrupted may have removed an old file to make room for its own. Its "
                        L"custom points are kept as " +
                        settled.copy + L", but where they came from is not known, as the record " + settled.failed +
                        (settled.systemError == 0 ? std::wstring(L" names no place")
                                                  : L" could not be read" + WithReason(settled.systemError)) +
                        L'.');
                } else {
                    Say(gaveUp + L"It could not be put back: " + settled.failed + WithReason(settled.systemError) +
                        L". Its custom points are kept as " + settled.copy + L": copy that to " + settled.place +
                        L" to have them back.");
                }
                break;
            case Outcome_t::NotRemoved:
                Say(L"The copy " + settled.copy + L" of " +
                    (settled.place.empty() ? std::wstring(L"an old file") : L"the old file " + settled.place) +
                    L", which is no longer needed, could not be removed" + WithReason(settled.systemError) +
                    L". The next load removes it, or remove it yourself.");
                break;
            case Outcome_t::Unlisted:
                Say(L"The temporary folder " + settled.failed + WithReason(settled.systemError) +
                    L" could not be listed, so no old file that an interrupted load kept there was put back.");
                break;
        }
    }
}

}  // namespace

// The try block spans the whole function, so the locals are destroyed before a handler runs. The
// progress line is therefore already cleared when a message is worded, but the handlers can use
// neither the builder nor the terminal, only the request and static functions.
void Run(Request_t const& request) try {
    WarnIfSettingsAreUnreadable();
    // Old files go back before this load delivers its own; done later, that could put an old file
    // where the new one belongs.
    ReportKeptCopies();
    // Declared before the builder, so it is destroyed after it and the builder's reference to it
    // stays valid.
    ProgressLine_t progress;
    poi::VpiFile_t builder;
    builder.ShowProgress(progress);
    // Declared after the builder, so its destructor withdraws the cancel event from the interrupt
    // handler before the builder goes.
    Terminal_t terminal(request.answersYes, builder.CancelEvent());
    // The device is opened before the build, so a missing receiver is reported before the user has
    // answered questions or waited for files to be read.
    auto const device = OpenDevice(request.target, builder.CancelEvent());

    // What is sent without having been built is the empty file, which removes all points.
    if (!request.isRemoval) Build(builder, request, terminal);
    Deliver(builder, request.target, device.get(), terminal);

    if (request.isRemoval) {
        // The device is not null here, because a removal has either --usb or --volume as its
        // target.
        PrintResult(L"All custom Points of Interest were removed from your " + device->DisplayName() + L'.');
    } else {
        ReportLoad(builder, request.target, device.get());
        builder.LeaveGroupsToTheProcess();
    }
    // The points are delivered and reported by now. A file that stays behind still ends the run
    // with Failure_t, and the settings check below is then not reached.
    if (!builder.RemoveFile()) {
        throw Failure_t{L"The temporary file " + builder.FilePath() + WithReason(platform::LastError()) +
                        L" could not be removed. The next load removes it, or remove it yourself."};
    }
    // Checked last, as the delivery does not depend on it: a load with new --units can succeed
    // although the units could not be saved.
    if (platform::HasLostAChange(SettingsPath())) {
        int const error = platform::LostChangeError(SettingsPath());
        std::wstring const reason = error == 0 ? L"" : L" (" + platform::SystemReason(error) + L')';
        throw Failure_t{L"The settings could not be saved in " + SettingsPath() + reason +
                        L", so the next run does not know them."};
    }
} catch (glo::Terminate_t const&) {
    // The exception does not say why the load was ended, so the flag set by the interrupt handler
    // is asked. It is static and outlives the terminal object, which is gone by now.
    throw Failure_t{Terminal_t::WasInterrupted() ? L"Interrupted. The file was not delivered." : L"Nothing was sent."};
} catch (win::UnsyncedFile_t const& error) {
    // Here the file has been written and only the sync failed, so the message must not claim that
    // nothing was delivered.
    std::wstring const why = error.SystemError() == 0 ? L""
                                                      : L": its folder could not be synced (" +
                                                            platform::SystemReason(error.SystemError()) + L')';
    throw Failure_t{L"The file was written to " + error.Path() +
                    L", but it may not be safe until the card is ejected properly" + why + L'.'};
} catch (win::TemporaryFolderError_t const& error) {
    // With a system reason, a path could not be made or looked at. Without one, the folder itself
    // was refused, and the second message states the condition it has to meet.
    if (error.SystemError() != 0) {
        throw Failure_t{L"No temporary file can be made in " + platform::TemporaryFolder() + L": " + error.Path() +
                        WithReason(error.SystemError()) +
                        L" cannot be made or looked at. Set TMPDIR to another folder."};
    }
    throw Failure_t{L"No temporary file can be made in " + platform::TemporaryFolder() +
                    L", which must be a folder that only you can use. Set TMPDIR to another folder."};
} catch (win::FileError_t const& error) {
    // Handlers are tried from the top, so this general one has to stay last; higher up it would
    // also catch whatever derives from win::FileError_t and hide the more exact messages.
    throw Failure_t{L"There was an error with " + error.Path() + WithReason(error.SystemError()) +
                    L", so nothing was delivered."};
}

}  // namespace app
