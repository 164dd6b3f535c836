#pragma once
// One search of the match viewer: the images loaded by the finder's own
// loader, matched by the finder's own MatchImages, so the result line is the
// one that Pixseek publishes for the same files and numbers; and, beside it,
// what the viewer draws (the search image and, on request, the score map as
// a heat map over it) and what it advises: the next best places on the same
// score map, the verdict of every method, and why an image did not load.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "viewer/diagnosis.h"

namespace imagefinder::viewer {

// Why an image could not be loaded (None when it was): image_file.h.
using imagefinder::LoadReason;

// One placement of the template on the score map.
struct Placement {
  int Rank = 0;        // 1 = the best placement, 2.. the runner-ups; 0 for one that is not listed
  int X = 0, Y = 0;    // top-left corner in the search image
  double Value = 0;    // the score map's value there
  int32_t Score = -1;  // the score Pixseek's rules would give this value
  bool Found = false;  // would count as found at the job's T; never when
                       // rules 1 to 3 reject the map's best placement, for
                       // Pixseek then finds nothing with these images
  // How much the image there repeats the template (PatternLikeness), for
  // the listed placements of the job's method; empty when not worked out.
  std::optional<double> Likeness{};
};

// The most runner-ups listed beside the best placement.
constexpr int kMaxRunnerUps = 5;

// Where the part of the image under the template placed at (x, y) differs
// from the template locally and strongly: another letter, another icon, a
// part missing. The overall likeness misses these: a button that carries
// another word in the same frame is still 80 % alike or more. The measure,
// on brightness alone (re-compression smears colour over two pixels, and a
// letter or an icon is told apart by its shape), after the part's
// brightness and contrast are matched to the template's (its mean and
// spread, the gain kept within 1/2 to 2):
//   - each sample of the one picture against the range of the other's 3×3
//     neighbourhood around it: strong when it lies outside that range by
//     more than kStrongDifference (of 255) and by more than half the
//     contrast around it in its own picture. A shift by one pixel,
//     antialiasing and font smoothing move an edge's samples only within
//     their neighbourhood's range or soften it by less than half, noise and
//     re-compression change little; a stroke that one has and the other
//     lacks lies far outside;
//   - strong samples at most two pixels apart form one region;
//   - the region with the most strong samples is where they differ, when it
//     holds at least kDifferingSamples of them (rendering changes on real
//     screens give at most 13, another glyph of a dialog's font 60 and more).
// Region is in the template's coordinates (the bounding box of its strong
// samples). Nothing when the images cannot be compared.
constexpr int kStrongDifference = 64;
constexpr int kDifferingSamples = 24;
struct LocalDifference {
  bool Differs = false;
  cv::Rect Region;  // empty unless Differs
  int Samples = 0;  // strong samples in the strongest region
};
std::optional<LocalDifference> FindLocalDifference(const cv::Mat& image, const cv::Mat& templ, int x, int y);

// What one method's score map says beyond its result line, scored at the
// job's T: its best placement, the strongest runner-up that the rules score
// (the highest-scoring of the listed runner-ups that rules 1 to 3 do not
// reject), and the likeness of the template and the part of the search
// image under the best placement (PatternLikeness) and where they differ
// (FindLocalDifference). Best is empty without a verdict, Likeness and
// Difference when they could not be worked out.
struct MethodAdvice {
  int Rule = 0;  // the rule of JudgeMatch that decided; 0 without a verdict
  std::optional<Placement> Best;
  std::optional<Placement> RunnerUp;
  std::optional<double> Likeness;
  // Where the best placement differs from the template (FindLocalDifference).
  std::optional<LocalDifference> Difference;
};

// The ends of the heat map's colour scale: from the value that
// kHeatPercentile percent of the placements fit worse than (the coldest
// colour, which every worse value gets too) to the map's best value (the
// hottest). Real screens have large areas that fit badly (black areas under
// the correlations, whose one extreme would set the scale) and many that fit
// middling (anything of the template's brightness); scaled between the
// map's extremes these would push every placement into one hot colour. On
// this scale only the best tenth spreads over the colours, so near misses
// stand out. A map whose percentile equals its best falls back to its
// extremes. The percentile is taken over at most about a million evenly
// spaced cells; cells that are not numbers are skipped. Worse == Better for
// a map of one value or none.
constexpr int kHeatPercentile = 90;
struct HeatScale {
  double Worse = 0, Better = 0;
  bool FromPercentile = false;  // false when the extremes are the ends
};

struct SearchJob {
  std::string TemplatePath;
  // The search image's file, or, when Capture is set, nothing: the search
  // image is then the capture held in memory.
  std::string ImagePath;
  std::shared_ptr<const cv::Mat> Capture;
  int32_t MethodNo = 1;
  int32_t ThresholdOffset = 0;
  bool HeatMap = false;
  // Whether to work out the advice too (runner-ups, the other methods'
  // verdicts, the template's picture); without it the outcome holds what
  // it held before the advice existed.
  bool Advice = true;
  // The caller's number for the job, handed back with its outcome.
  uint64_t Id = 0;
  // The template cut from the search image, when set: the template is then
  // these pixels (TemplatePath is not read), cut from the search image at
  // Cut.
  std::shared_ptr<const cv::Mat> CutTemplate{};
  cv::Rect Cut{};
  // Whether to look for a cure too, with the advice: a template cut at
  // another display scaling (Scaling), a cut grown until it is unique
  // (Proposal).
  bool Diagnose = false;
  // With Diagnose: only what is cheap to know is worked out with the
  // search; the sweeps are left pending (SearchOutcome::ScalingPending,
  // ProposalPending) for CompleteDiagnosis, so that the verdict is shown
  // at once and the cures follow.
  bool DiagnoseLater = false;
};

// Which of the two images could not be loaded.
enum class LoadFailure { None, Template, Image, Both };

struct SearchOutcome {
  SearchJob Job;
  LoadFailure Failure = LoadFailure::None;
  MatchResult Match;  // Status Refused when an image failed to load; its
                      // ScoreMap is kept for PlacementAt
  // Why each image failed to load, or could be loaded but not matched
  // (SixteenBit); None for a capture held in memory.
  LoadReason TemplateReason = LoadReason::None;
  LoadReason ImageReason = LoadReason::None;
  // The result line exactly as Pixseek publishes it.
  std::string ResultLine;
  // Depth (CV_8U, CV_16U …) and channel counts of the loaded images, for
  // saying why matching refused them; -1 when not loaded.
  int TemplateDepth = -1;
  int ImageDepth = -1;
  int TemplateChannels = 0;
  int ImageChannels = 0;
  // Their sizes in pixels; empty when not loaded.
  cv::Size TemplateSize;
  cv::Size ImageSize;
  // What the viewer draws: the search image as 8-bit BGRA (rows of 4-byte
  // pixels, top row first), with the heat map blended in when the job asks
  // for it and a score map exists. Empty when the search image is not
  // loaded.
  cv::Mat Picture;

  // The advice (empty unless the job asks for it):
  // the best placement and up to kMaxRunnerUps distinct runner-ups, best
  // first. A runner-up lies outside the template-sized neighbourhood of
  // every better one: its template rectangle overlaps none of theirs.
  std::vector<Placement> Placements;
  // For methods 1, 2 and 3 (index 0, 1, 2): the result line that Pixseek
  // would publish for the same images and T, and where it placed the
  // template (the outputs of ImgSearch).
  std::array<std::string, 3> MethodLines;
  std::array<MatchOutputs, 3> MethodPlacements;
  std::array<int32_t, 3> MethodScores{-1, -1, -1};
  // For methods 1, 2 and 3 (index 0, 1, 2): the best placement, the
  // strongest runner-up and how alike the template and the best placement
  // are (see MethodAdvice).
  std::array<MethodAdvice, 3> Methods;
  // The template as 8-bit BGRA for drawing; empty when it is not loaded.
  cv::Mat TemplatePicture;
  // The heat map's colour scale (HeatScaleOf), worked out with the score
  // map; empty without one.
  std::optional<HeatScale> Heat;

  // The search image as loaded (for cutting a template from it); empty when
  // it is not loaded.
  std::shared_ptr<const cv::Mat> Image;
  // When the job asks for the diagnosis: where the template appears
  // convincing at another display scaling, when the best placement at its
  // own size is not convincing; for a cut template that is not convincing
  // as unique (NeedsEnlargement), the enlargement proposed.
  std::optional<ScalingVerdict> Scaling;
  bool NeedsEnlargement = false;
  std::optional<Enlargement> Proposal;
  // Left for CompleteDiagnosis (SearchJob::DiagnoseLater): the scaling
  // sweep, and the enlargement of a cut that NeedsEnlargement; with the
  // template as loaded, which the sweeps read.
  bool ScalingPending = false;
  bool ProposalPending = false;
  std::shared_ptr<const cv::Mat> Template;
};

// How much the part of the image under the template placed at (x, y)
// repeats the template's own pattern: their correlation coefficient over all
// samples (each channel's mean taken away, so that brightness and contrast
// do not count), from -1 to 1; 1 for an exact copy, about 0 for unrelated
// content. A part without any pattern (one colour) gives 0 against a
// patterned template. A template of one colour has no pattern to compare:
// then 1 when every sample of the part lies within 8 (of 255) of the
// template's, else 0. Nothing when the images cannot be compared (sizes,
// depths or channel counts).
std::optional<double> PatternLikeness(const cv::Mat& image, const cv::Mat& templ, int x, int y);


// Whether the best placement is the template. Two tests: its
// PatternLikeness is at least kConvincingLikeness percent (an exact and a
// re-compressed copy of the template reach it, content that only shares the
// template's brightness, a blank bar or an empty area, does not), and it
// shows no local difference (FindLocalDifference: a look-alike, alike
// overall but with another letter or icon somewhere). Convincing when both
// hold. Judged is false when there is nothing to judge (no verdict, or the
// likeness was not worked out); Convincing is then true, so that nothing is
// said. choice: the method 1 to 3 whose best placement is judged, 0 for the
// job's own.
constexpr int kConvincingLikeness = 80;
constexpr int kLookAlikeLikeness = 60;
struct BestJudgement {
  bool Judged = false;
  bool Convincing = true;
  bool Alike = true;        // the likeness reaches kConvincingLikeness
  bool Differs = false;     // a local difference was found (Region)
  cv::Rect Region;          // where, in the template's coordinates
  int LikenessPercent = 0;  // PatternLikeness in percent, rounded half up
  int X = 0, Y = 0;         // the judged placement
  bool Compact = false;     // the region covers at most half the template
  // Differing in one compact region but otherwise alike
  // (kLookAlikeLikeness): a look-alike, not an absent template.
  bool LookAlike() const { return Judged && Differs && Compact && LikenessPercent >= kLookAlikeLikeness; }
};
BestJudgement JudgeBestPlacement(const SearchOutcome& o, int choice = 0);

// Runs the job. Raises nothing: an image that cannot be loaded, decoded or
// even allocated is reported in Failure, and a picture that cannot be made
// is left empty.
SearchOutcome RunSearch(const SearchJob& job);

// Works out what an outcome left pending (ScalingPending, ProposalPending)
// and clears those flags. False, with the outcome as it was, when stop
// said so on the way (a newer request made it moot).
bool CompleteDiagnosis(SearchOutcome& o, const Stop& stop = {});

// The score map's value at the placement with its top-left corner at (x, y)
// and the verdict that Pixseek's rules would give it were it the best
// placement: the value stands in for the map's extreme of the method (its
// minimum for squared difference, its maximum otherwise) in JudgeMatch. Rank
// is that of a listed placement at (x, y), else 0. Nothing outside the map or
// without one.
std::optional<Placement> PlacementAt(const SearchOutcome& o, int x, int y);

// The best placement and up to max_runner_ups distinct runner-ups on the
// score map of a match (as above), best first, with their verdicts at the
// match's T. Ties go to the first in reading order, as for the best
// placement; cells that are not numbers are never listed. Empty without a
// verdict.
std::vector<Placement> RankPlacements(const MatchResult& match, MatchMethod method, int32_t ThresholdOffset,
                                      int max_runner_ups = kMaxRunnerUps);

// The verdict of Pixseek's rules for one value of the score map at (x, y),
// standing in for the extreme that the method reads (see PlacementAt).
Verdict JudgePlacement(const MatchResult& match, MatchMethod method, double value, int x, int y,
                       int32_t ThresholdOffset);

// The heat map's colour scale of a score map (HeatScale, above).
HeatScale HeatScaleOf(const cv::Mat& score_map, MatchMethod method);

// The score map as colours over the search image (BGRA, the image's size):
// every placement's score drawn at the centre of the template placed there,
// hot where the template fits well (low for squared difference, high for the
// correlations), on the scale of HeatScaleOf. The border that no
// placement's centre reaches keeps the image.
cv::Mat HeatMapPicture(const cv::Mat& picture, const cv::Mat& score_map, MatchMethod method, int template_width,
                       int template_height);

// The image as 8-bit BGRA for drawing: grey becomes colour, 16-bit and
// floating-point values are scaled to 8 bits.
cv::Mat DisplayPicture(const cv::Mat& image);

}  // namespace imagefinder::viewer
