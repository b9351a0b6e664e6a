#pragma once
// The post-game scenes:
//   "MVP" (addressable, "scenes"): what the match gave the local player and how it went for everyone.
//     Canvas/Title "Match over", Canvas/Result (the final position the room server told),
//     Canvas/Position/Medal0..2, Victory, Defeat, Tie (the claimed position; hidden until the claim answers),
//     Canvas/Rewards/Reward (one copy per won item: Name, Amount; the template stays hidden),
//     Canvas/Podium: Team ("Team <n>"), Loading, Main (the local player's card: Nickname, Kills, Damage),
//       Card0..Card3 (the team's other players; a click opens "MatchPlayer"), Previous, Next (team paging),
//     Canvas/MVP: the best player's card (Nickname, Kills, Damage, Criticals, Primary, Secondary, Complement),
//     Canvas/Share (a picture of the screen to the share sheet), Canvas/Play (the next match; hidden for a
//     new player, not pressable for a team member who does not lead), Canvas/Back to "Main";
//     the display models stand under "Podium" (anchors Main, Place0..Place3) and "MvpStand".
//   "MatchPlayer" (addressable, "scenes"): one player of the match: Canvas/Card (as the best player's card),
//     the model at "Stand", Canvas/Back to "Main".
namespace engine {
class AssetCatalogue;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kMatchPlayerSceneName = "MatchPlayer";

void BuildMvpScene(engine::Scene& scene);
void BuildMatchPlayerScene(engine::Scene& scene);
// Both as addressable scenes of the "scenes" label.
void AddPostGameScenes(engine::AssetCatalogue& catalogue);

}  // namespace content
