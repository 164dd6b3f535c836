// The match viewer's requests: each change of the fields starts a search
// on the worker thread, and the newest one's answer is shown.

#include "viewer/win32/uniPixcheck.h"

#include <windowsx.h>

#include <exception>
#include <utility>

#include "viewer/capture_displays.h"
#include "viewer/win32/pixcheck_form.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/texts.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

// The search image's pixels under a placement; empty outside it.
cv::Mat Crop(const cv::Mat& picture, int x, int y, int w, int h) {
  const cv::Rect r = cv::Rect(x, y, w, h) & cv::Rect(0, 0, picture.cols, picture.rows);
  if (picture.empty() || r.width != w || r.height != h || w <= 0 || h <= 0) return {};
  return picture(r).clone();
}

// The worker's part: the search, then what the window draws, so that the
// window thread only copies pixels. The comparison takes the search image's
// own pixels, never the heat map's colours over them.
TfrmPixcheck::Finished Prepare(const viewer::SearchJob& job) {
  TfrmPixcheck::Finished f;
  viewer::SearchJob plain = job;
  plain.HeatMap = false;
  f.Outcome = viewer::RunSearch(plain);
  f.Outcome.Job = job;
  const viewer::SearchOutcome& o = f.Outcome;
  f.Shown = o.Picture;
  try {
    const MatchOutputs& out = o.Match.Outputs;
    if (o.Match.Status == MatchStatus::Matched) {
      f.Matched = Crop(o.Picture, out.MatchX, out.MatchY, out.TemplateWidth, out.TemplateHeight);
      if (job.HeatMap && !o.Match.ScoreMap.empty())
        f.Shown = viewer::HeatMapPicture(o.Picture, o.Match.ScoreMap, MethodFromNumber(job.MethodNo),
                                         out.TemplateWidth, out.TemplateHeight);
    }
  } catch (const std::exception&) {
    // No memory for the heat map: the plain picture stands.
    f.Shown = o.Picture;
  }
  return f;
}

}  // namespace

using namespace form;

void TfrmPixcheck::StartWorker() {
  diagnosis_ = std::make_unique<viewer::LatestWorker<viewer::SearchOutcome, Diagnosed>>(
      [newest = newest_](const viewer::SearchOutcome& o) {
        Diagnosed d;
        const uint64_t id = o.Job.Id;
        try {
          d.Outcome = o;
          d.Complete = viewer::CompleteDiagnosis(d.Outcome, [&] { return newest->load() != id; });
        } catch (const std::exception&) {
          // No memory for the copy: the cures are not shown.
          d.Complete = false;
        }
        return d;
      },
      [window = handle_] { PostMessageW(window, kDiagnosisDone, 0, 0); });
  worker_ = std::make_unique<viewer::LatestWorker<viewer::SearchJob, Finished>>(
      [](const viewer::SearchJob& job) { return Prepare(job); },
      [window = handle_] { PostMessageW(window, kSearchDone, 0, 0); });
}

uint64_t TfrmPixcheck::NextRequest() {
  newest_->store(++latest_id_);
  return latest_id_;
}

bool TfrmPixcheck::Diagnosing() const {
  return shown_ && !ShowsPrevious() && (shown_->ScalingPending || shown_->ProposalPending);
}

void TfrmPixcheck::Request() {
  if (!worker_) return;
  note_.clear();
  const std::optional<int32_t> typed = TypedThreshold();
  threshold_invalid_ = !typed;
  if (!typed) {
    // Nothing is searched for a T that is not one; what is shown stays, as
    // the previous entry's, until T is a number again.
    NextRequest();
    MarkPrevious();
    UpdateStatus();
    return;
  }
  threshold_ = *typed;
  viewer::SearchJob job;
  job.TemplatePath = FieldText(kTemplatePath);
  job.ImagePath = capture_ ? std::string() : FieldText(kImagePath);
  job.Capture = capture_;
  job.MethodNo = SelectedMethod();
  job.ThresholdOffset = ThresholdOffset();
  job.HeatMap = Button_GetCheck(Control(kHeatMap)) == BST_CHECKED;
  job.Diagnose = true;
  job.DiagnoseLater = true;
  if (cut_) {
    job.CutTemplate = cut_->Pixels;
    job.Cut = cut_->Rect;
  }
  job.Id = NextRequest();
  // As Pixseek does: without both images there is no search and no result.
  // A search image alone is shown, so that a template can be cut from it.
  if (job.ImagePath.empty() && !job.Capture) {
    shown_id_ = job.Id;
    shown_.reset();
    ShowOutcome();
    return;
  }
  worker_->Submit(std::move(job));
  MarkPrevious();
  UpdateStatus();
}

void TfrmPixcheck::ShowFinished() {
  if (!worker_) return;
  // A search that a newer request superseded is never shown, not even
  // for a moment: its verdict would stand beside the newer request's paths.
  if (auto finished = worker_->TakeFinished(); finished && finished->Outcome.Job.Id == latest_id_) {
    shown_id_ = latest_id_;
    shown_ = std::move(finished->Outcome);
    matched_ = std::move(finished->Matched);
    view_.SetPicture(finished->Shown);
    ShowOutcome();
    // The cures that take time follow, without holding up the verdict.
    if (Diagnosing()) diagnosis_->Submit(*shown_);
  }
  UpdateStatus();
}

void TfrmPixcheck::ShowDiagnosed() {
  if (!diagnosis_) return;
  if (auto d = diagnosis_->TakeFinished();
      d && d->Complete && Diagnosing() && d->Outcome.Job.Id == shown_->Job.Id) {
    shown_->Scaling = std::move(d->Outcome.Scaling);
    shown_->Proposal = std::move(d->Outcome.Proposal);
    shown_->ScalingPending = shown_->ProposalPending = false;
    ShowOutcome();
  }
  UpdateStatus();
}

void TfrmPixcheck::ShowOutcome() {
  if (!shown_) {
    view_.Clear();
    matched_ = cv::Mat();
    SetFieldText(kResult, "");
    SetFieldText(kValues, "");
    SetFieldText(kRange, viewer::texts::kChooseImages);
    for (int id : {kPlacements, kWarning, kMethods, kMethod3Note, kLegend, kCure}) SetFieldText(id, "");
    for (int id : {kCure, kSaveTemplate, kTakeProposal, kSaveScaled}) ShowWindow(Control(id), SW_HIDE);
  } else if (shown_->Job.TemplatePath.empty() && !shown_->Job.CutTemplate) {
    // The search image alone: shown, nothing judged.
    matched_ = cv::Mat();
    SetFieldText(kResult, "");
    SetFieldText(kValues, "");
    SetFieldText(kRange, std::string(viewer::texts::kChooseImages) + viewer::texts::kOrCutOne);
    for (int id : {kPlacements, kWarning, kMethods, kMethod3Note, kLegend, kCure}) SetFieldText(id, "");
    for (int id : {kCure, kSaveTemplate, kTakeProposal, kSaveScaled, kLegend}) ShowWindow(Control(id), SW_HIDE);
  } else {
    const viewer::SearchOutcome& o = *shown_;
    SetFieldText(kResult, o.ResultLine);
    SetFieldText(kValues, viewer::ValuesText(o));
    // Or why an image failed to load, naming the file.
    SetFieldText(kRange, viewer::RangeText(o));
    SetFieldText(kPlacements, viewer::PlacementsText(o));
    SetFieldText(kWarning, viewer::AmbiguityWarning(o));
    SetFieldText(kMethods, viewer::MethodTableText(o, viewer::MethodChoice(o.Job.MethodNo)));
    SetFieldText(kMethod3Note, viewer::Method3Note(o));
    // The cures: the cut and its enlargement, and the resized template.
    SetFieldText(kCure, viewer::CutText(o));
    const bool proposal = o.Proposal && o.Proposal->Proposed;
    ShowWindow(Control(kCure), o.Job.CutTemplate ? SW_SHOWNA : SW_HIDE);
    ShowWindow(Control(kSaveTemplate), o.Job.CutTemplate ? SW_SHOWNA : SW_HIDE);
    ShowWindow(Control(kTakeProposal), proposal ? SW_SHOWNA : SW_HIDE);
    ShowWindow(Control(kSaveScaled), o.Scaling ? SW_SHOWNA : SW_HIDE);
    const bool legend = o.Job.HeatMap && o.Match.Status == MatchStatus::Matched;
    if (legend) {
      const viewer::Legend l = viewer::HeatLegend(o);
      // The same in words, for a reader of the window.
      SetFieldText(kLegend, l.Text);
    } else {
      SetFieldText(kLegend, "");
    }
    ShowWindow(Control(kLegend), legend ? SW_SHOWNA : SW_HIDE);
  }
  // The warning and the note take the lines their words need.
  Layout();
  MarkPrevious();
  ViewChanged();
}

void TfrmPixcheck::MarkPrevious() {
  // Greyed texts (see WM_CTLCOLORSTATIC) and a veiled picture: what is
  // shown is not the answer to what the fields say now.
  for (int id : {kResult, kValues, kRange, kPlacements, kWarning, kMethods, kMethod3Note, kLegend, kMatchView, kCure})
    InvalidateRect(Control(id), nullptr, TRUE);
  const RECT area = ImageArea();
  InvalidateRect(handle_, &area, FALSE);
}
void TfrmPixcheck::UpdateStatus() {
  std::string text;
  if (countdown_ > 0) {
    text = viewer::texts::Fill(viewer::texts::kCountdown, {std::to_string(countdown_)});
  } else if (threshold_invalid_) {
    text = viewer::ThresholdTextHint();
  } else if (ShowsPrevious()) {
    text = shown_ ? viewer::texts::kSearchingPrevious : viewer::texts::kSearching;
  } else if (cutting_) {
    // Built piece by piece: GCC 12 sees a false overlap in "(" + std::string.
    std::string at(1, '(');
    at += std::to_string(cutting_->x);
    at += ',';
    at += std::to_string(cutting_->y);
    at += ')';
    text = viewer::texts::Fill(viewer::texts::kCutting,
                               {std::to_string(cutting_->width), std::to_string(cutting_->height), at});
  } else if (!note_.empty()) {
    text = note_;
  } else if (Diagnosing()) {
    text = viewer::texts::kDiagnosing;
  } else if (!hover_.empty()) {
    text = hover_;
  } else if (Button_GetCheck(Control(kCutMode)) == BST_CHECKED && !cut_) {
    text = viewer::texts::kCutModeHint;
  } else if (capture_ && FieldText(kImagePath).empty()) {
    text = viewer::UnsavedCaptureText(capture_->cols, capture_->rows, capture_name_);
  }
  if (FieldText(kStatus) != text) SetFieldText(kStatus, text);
}
}  // namespace imagefinder::win32
