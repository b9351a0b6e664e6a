/*
 * Holds the wording of item names, sign-in notices, the ranked-play notice and the clan screen as
 * one list in memory, each key beside its English and its Spanish text. The list is built on the
 * first call to UiTexts and then handed out by reference, so callers read the same rows. With both
 * languages in one row, a text is added or changed in one place for both.
 */
#include "content/localization/UiTable.hpp"

namespace content {

// Names in braces, such as {newClan} or {email}, stay in the text as they are; nothing here fills
// them in. The two languages of a row carry the same names, so one set of values serves both:
// "Leave {currentClan} and join {newClan}?" and its Spanish text need the same two. Translate the
// words around such a name and leave the name itself alone.
const std::vector<UiText>& UiTexts() {
    // The fields go in by position as key, English, Spanish, and all are text pointers, so swapped
    // languages would still compile. A key is an identifier that counts as spelt: "box_dailly"
    // respelled is another key, so renaming one means changing whatever looks it up. The 20 gems
    // in the question about founding a clan are typed into both languages and do not follow a
    // price set elsewhere.
    static const std::vector<UiText> texts = {
        // Item names of the item-name catalogue ("????" is the label of an unknown item).
        {"????", "????", "????"},
        {"gem", "Gems", "Gemas"},
        {"kv", "KV", "KV"},
        {"trophies", "Trophies", "Trofeos"},
        {"battle_pass_point", "Battle Pass Points", "Puntos de Pase de Batalla"},
        {"experience", "Experience", "Experiencia"},
        {"box_hero", "Hero Box", "Caja de Héroe"},
        {"box_super_hero", "Super Hero Box", "Caja de Súper Héroe"},
        {"box_ultra_hero", "Ultra Hero Box", "Caja de Ultra Héroe"},
        {"lucky_box", "Lucky Box", "Caja de la Suerte"},
        {"box_zeko", "Zeko Box", "Caja Zeko"},
        {"box_kv", "KV Box", "Caja KV"},
        {"box_gem", "Gem Box", "Caja de Gemas"},
        {"ticket_nft_common", "Common NFT Ticket", "Ticket NFT Común"},
        {"ticket_nft_lowrare", "Low Rare NFT Ticket", "Ticket NFT Poco Raro"},
        {"ticket_nft_rare", "Rare NFT Ticket", "Ticket NFT Raro"},
        {"ticket_nft_epic", "Epic NFT Ticket", "Ticket NFT Épico"},
        {"ticket_nft_legendary", "Legendary NFT Ticket", "Ticket NFT Legendario"},
        {"ticket_nft_mythic", "Mythic NFT Ticket", "Ticket NFT Mítico"},
        {"energy_ticket", "Energy Ticket", "Ticket de Energía"},
        {"box_zeko_mini", "Mini Zeko Box", "Caja Zeko Mini"},
        {"box_kv_mini", "Mini KV Box", "Caja KV Mini"},
        {"box_gem_mini", "Mini Gem Box", "Caja de Gemas Mini"},
        {"box_zeko_super", "Super Zeko Box", "Caja Zeko Súper"},
        {"box_gem_super", "Super Gem Box", "Caja de Gemas Súper"},
        {"box_character", "Character Box", "Caja de Personaje"},
        {"box_weapon", "Weapon Box", "Caja de Arma"},
        {"box_dailly", "Daily Box", "Caja Diaria"},
        {"starter_box", "Starter Box", "Caja de Inicio"},
        {"tester_box", "Tester Box", "Caja de Tester"},

        // Sign-in and sessions.
        {"session_expired_notification_title", "Session expired", "Sesión caducada"},
        {"session_expired_notification_body", "Your session has expired. Signing you in again...",
         "Tu sesión ha caducado. Volviendo a iniciar sesión..."},
        {"user_exists_title_notification", "Account exists", "La cuenta ya existe"},
        {"user_exists_body_notification", "There is already an account for {email}. Sign in instead.",
         "Ya hay una cuenta para {email}. Inicia sesión."},

        // The notice a screen sends while ranked play is closed.
        {"ranked_temporarily_out_title", "Ranked unavailable", "Clasificatoria no disponible"},
        {"ranked_temporarily_out_body", "Ranked matches are temporarily out of service. Please try again later.",
         "Las partidas clasificatorias están temporalmente fuera de servicio. Inténtalo de nuevo más tarde."},

        // The clan screen.
        {"cant_enter_clan_notification_title", "Not yet", "Todavía no"},
        {"cant_enter_clan_notification_body", "Your level or your trophies are under what this clan asks for.",
         "Tu nivel o tus trofeos no llegan a lo que pide este clan."},
        {"ensure_join_clan_notification_title", "Join the clan?", "¿Unirte al clan?"},
        {"ensure_join_clan_notification_body", "Join {newClan}?", "¿Unirte a {newClan}?"},
        {"ensure_exit_and_join_clan_notification_title", "Change clan?", "¿Cambiar de clan?"},
        {"ensure_exit_and_join_clan_notification_body", "Leave {currentClan} and join {newClan}?",
         "¿Dejar {currentClan} y unirte a {newClan}?"},
        {"enter_clan_succesfull_notification_title", "Welcome", "Bienvenido"},
        {"enter_clan_succesfull_notification_body", "You are now in {clanName}.", "Ahora estás en {clanName}."},
        {"ensure_exit_clan_notification_title", "Leave the clan?", "¿Dejar el clan?"},
        {"ensure_exit_clan_notification_body", "Leave {currentClan}?", "¿Dejar {currentClan}?"},
        {"exit_clan_succesfull_title", "Clan left", "Has dejado el clan"},
        {"exit_clan_succesfull_body", "You left {currentClan}.", "Has dejado {currentClan}."},
        {"ensure_create_clan_notification_title", "Found the clan?", "¿Fundar el clan?"},
        {"ensure_create_clan_notification_body", "Found {clanName} for 20 gems?", "¿Fundar {clanName} por 20 gemas?"},
        {"clan_created_notification_title", "Clan founded", "Clan fundado"},
        {"clan_created_notification_body", "{clanName} is yours.", "{clanName} es tuyo."},
    };
    // The list is static, so the reference outlives the call, and it is const, so callers cannot
    // change the rows through it.
    return texts;
}

}  // namespace content
