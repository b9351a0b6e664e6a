// The fixed English texts of the ultimates: a slogan and a one-line description per hero and per weapon,
// keyed by the asset code "00" to "20" that selects the ultimate. Weapon "11" (the knife) has no ultimate,
// so its texts are empty. The hero slogan of "09" ends in a blank, as the designers wrote it.
#include "characters/ultimates/UltimateStrings.hpp"

namespace zk {

// Spreads one table of rows over four lookup tables that share the same keys, so a caller holding
// an asset code can fetch a slogan or a description without knowing the row layout. The result is
// built anew on each call and returned by value, so a caller may keep or change its tables without
// affecting the next call.
UltimateStringTables UltimateStringCatalogue() {
    // All five fields are text pointers filled by position, so two texts swapped within a row
    // still compile and end up in the wrong tables. A row that stops short would leave its last
    // fields null instead of empty; row "11" avoids that by spelling out both of its weapon texts.
    struct Row {
        // The key in all four tables. It is text, so "05" and "5" are different keys and the
        // leading zero has to stay.
        const char* code;
        const char* heroSlogan;
        const char* heroDescription;
        const char* weaponSlogan;
        const char* weaponDescription;
    };
    // A row joins a hero and a weapon only through their common code: "05" is a chicken
    // transformation for the hero and a longer range of fire for the weapon. Figures inside the
    // texts, such as the 50% in row "00", are part of the literals. Nothing here computes them, so
    // a change to the effect they describe needs an edit here as well.
    static constexpr Row kRows[] = {
        {"00", "Super Velocity, be faster than light... for a moment.", "Increase speed by 50%",
         "Power Up! Extra damage and no recoil.", "Increases damage by 15% and reduces recoil to 0"},
        {"01", "Healing Zone, it is time to keep fighting", "Create a small healing zone",
         "Napalm, do more damage and turns the area into hellfire.",
         "Create an area of fire where the projectile hits"},
        {"02", "Personal Bubble, be untouchable while it lasts.", "Create a temporary sphere shield",
         "Time to poison, put venom on your bullets.", "Bullets poison the enemy"},
        {"03", "Bear hug, deadly adorable.", "Create an earthquake and stun enemies around",
         "Air Arrow, make your enemy go away", "Knocks back the enemy on impact"},
        {"04", "Thermal vision, even walls will not cover them.", "Makes all walls invisible to see through them",
         "Chain of lightning, electrify them all, if they are close enough.",
         "The shots bounce off enemies around them"},
        {"05", "Chicken little, a big little chicken, will you catch it?",
         "He transforms into a smaller, faster chicken. Difficult to hit", "More gas! More power!",
         "Increases the range of fire"},
        {"06", "Extra help, it never hurts to have a clone nearby.", "Summons a clone that does no damage",
         "Zero gravity, send them flying!", "Creates a sphere that lifts players inside it"},
        {"07", "Borrow that! Use its power against them.", "Steal an enemy's attack randomly",
         "Explosion rain! Fill your hands and throw them!", "You can throw grenades without stopping"},
        {"08", "Wanna problems? Taste the knockout.", "Stuns the enemy who is in the attack area and approaches him.",
         "Double Charger! Take some tape and stick two clips together.", "Doubles the capacity of the weapon"},
        {"09", "UAV, detect enemies on your radar! ",
         "Activate the radar on the map. Follow the red arrows to find the enemy.", "Hunting time, who said reloading?",
         "You can shoot continuously"},
        {"10", "Gravity On! I almost touched the moon!", "Reduces gravity allowing you to make big jumps",
         "Lower the Temperature, freeze your enemy!", "Reduces the enemy's speed by freezing it"},
        {"11", "Double Up! To survive a war, you have to become a war.", "Your weapon is duplicated, one in each hand",
         "", ""},
        {"12", "Not now! Keep fighting for the country!", "You are invincible when you are down to 1 life",
         "Cooling System! Forget about the heat.", "Eliminates weapon overheating"},
        {"13", "Sticky Boom, explosive bullets, countdown and covered ears!",
         "Hook Stickybombs into the enemy for each bullet hit. (Enemy can only have one bomb attached)",
         "Burst Mode! Let them be a sieve.", "Converts the pistol into a three-shot burst."},
        {"14", "Venom Cloud, Let your enemies die slowly.", "Creates a cloud of poisonous smoke.",
         "Extra Light, your enemies will not see anything.", "Stuns enemies, distorting their vision"},
        {"15", "OverGrow, you always wanted to be a few centimeters bigger.",
         "Gets big, reduces damage by 70% and speed by 50%", "Sharpen the saw! More cuts and the wounds bleed.",
         "Bleed enemies for a few seconds"},
        {"16", "Reflect! Confuses enemies with their bullets.", "Damage you take bounces off the enemy",
         "Frenzy! Many many many many pellets.", "Doubles the pellets it throws"},
        {"17", "Extra charge! Hit it and they won't know where they are.",
         "Stuns and twists the ranged enemy that is in the attack zone", "A little Boost! More bullets more speed!",
         "Shoot faster and with more bullets"},
        {"18", "Catch me! ...If you can!", "Move ultra fast to the end of the attack mark",
         "Experimental grenade, which will make a little more content?", "Creates a larger cloud of poisonous smoke"},
        {"19", "Smoke Bomb! Is someone smoking here?", "You create a smoke bomb and are invisible inside",
         "Hawk eye, always shoot to heart", "The next shot will always be critical"},
        {"20", "Shields down! Power exhausts those who do not have it.",
         "Reduces the field of vision of enemies in the attack radius.", "Overheating! It's getting out of control",
         "Shoot like a minigun"},
    };
    UltimateStringTables tables;
    // Each of the 21 rows adds one entry to each table, and "11" gets its entries in the weapon
    // tables too, so its key is present there like the others. emplace does not overwrite: a
    // second row with a code already used would leave the first row's text in place.
    for (const Row& row : kRows) {
        tables.ultimateHerosString.emplace(row.code, row.heroSlogan);
        tables.ultimateHeroDetailedString.emplace(row.code, row.heroDescription);
        // For row "05" this table gets "More gas! More power!", while the hero tables get the two
        // chicken texts under the same key.
        tables.ultimateWeaponsString.emplace(row.code, row.weaponSlogan);
        tables.ultimateWeaponsDetailedString.emplace(row.code, row.weaponDescription);
    }
    return tables;
}

}  // namespace zk
