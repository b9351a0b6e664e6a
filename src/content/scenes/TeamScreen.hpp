#pragma once
// The team panel of "Main": the "Team" button opens "Canvas/TeamPanel" with three tabs ("Tabs/Members",
// "Tabs/Invite", "Tabs/Invitations") over their pages: the members ("Members/List/Member0".., "Members/NoTeam",
// "Members/Exit"), the online friends to invite ("Invite/List/Friend0/Invite".., "Invite/NoFriends") and the
// invitations waiting ("Invitations/List/Invitation0/Title" "Team invitation from", its "Nickname", "Accept" and
// "Decline", "Invitations/NoInvitations"). "Canvas/InTeam" shows while the player is in a team; "Canvas/TeamCountdown"
// shows the start countdown of a team match. Inside a team led by another player the play and mode buttons are
// unusable, and the play button holds a mode that can be played with teams.
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"

namespace content {

// After the play button and the game starter are in the scene: `services` holds the scene's REST client.
void BuildTeamPanel(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& services);

}  // namespace content
