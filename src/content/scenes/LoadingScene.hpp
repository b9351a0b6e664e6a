#pragma once
// "Loading", between sign-in and the lobby: the loading bar over a slideshow of tips, the download question
// for carrier data networks and the download's retry button. Carries the process-wide WebSocket client.
//
//   Canvas/Bar                     Slider  the bar value (not interactable)
//   Canvas/Bar/Percentage          Text    "12.5%"
//   Canvas/Bar/Helper              Text    "Loading...", "Checking...", "Downloading 1 of 3... - 1.20MB/s"
//   Canvas/Bar/Fill                Image   the fill's sprite (loading, downloading, error)
//   Canvas/Question/Message        Text    "Download the game's content over mobile data?"
//   Canvas/Question/Amount         Text    "10MB"
//   Canvas/Question/Accept, Canvas/Question/Cancel   Button
//   Canvas/RetryDownload           Button  "Retry download" (after a failed download)
//   Canvas/Tips/Tip1 .. Tip3       Text    the slideshow
namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kLoadingSceneName = "Loading";

void BuildLoadingScene(engine::Scene& scene);

}  // namespace content
