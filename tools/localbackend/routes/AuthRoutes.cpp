// "/auth/": sign-up (guest, e-mail), sign-in (e-mail, games services), session renewal, sign-out, a guest's
// finished registration and account deletion. Every route is a POST with a form-encoded body.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/WireRecords.hpp"

#include <chrono>

namespace localbackend {

namespace {

// Both limits are compared with std::string::size, so they count bytes: a nickname in characters
// of several bytes reaches 32 sooner.
constexpr std::size_t kMaxNickname = 32;
constexpr std::size_t kMaxPassword = 256;

// The one answer of every route that opens or renews a session, so the clients read the same
// record from each. Call it only with a result that was not refused.
Response SessionAnswer(const SignInResult& result) {
    return RecordResponse(SessionHttpResponseData{result.tokens.session, result.tokens.wsToken,
                                                  result.tokens.refreshToken, result.newUser});
}

// Loose on purpose (the client checks the exact form): one '@' between a local part and a dotted domain,
// no white space.
bool LooksLikeEmail(std::string_view email) {
    std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
    std::string_view domain = email.substr(at + 1);
    std::size_t dot = domain.find('.');
    // Only the domain's first dot is looked at, and it needs something on both sides: "a@b",
    // "a@.c" and "a@b." are refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size()) return false;
    return email.find_first_of(" \t\r\n") == std::string_view::npos;
}

struct Credentials {
    std::string email;
    std::string password;
    std::string nickname;
};

// The e-mail, password and nickname of a registration form, checked.
Credentials RegistrationForm(const Request& request) {
    // Braces evaluate their elements from left to right, so with several bad fields the client
    // hears about the e-mail first, then the password, then the nickname.
    Credentials form{RequireText(request, "email"), RequireText(request, "password"),
                     RequireText(request, "nickname")};
    if (!LooksLikeEmail(form.email)) throw BadRequest("\"" + form.email + "\" is not an e-mail address");
    // Checked before the form reaches GameState, so an overlong password is turned down before any
    // account work starts.
    if (form.password.size() > kMaxPassword) throw BadRequest("the password is too long");
    if (form.nickname.size() > kMaxNickname) throw BadRequest("the nickname is too long");
    return form;
}

// 429 with the wait in Retry-After (whole seconds, rounded up) and in the error text.
Response TooManyAttempts(std::chrono::milliseconds wait, const std::string& what) {
    // Adding 999 before the division rounds up: 1 ms and 1000 ms both give 1 s, 1001 ms gives 2 s.
    // Rounding down would invite the client back before its wait is over.
    long long seconds = (wait.count() + 999) / 1000;
    Response response = ErrorResponse(429, "Too Many Requests",
                                      "too many " + what + "; try again in " + std::to_string(seconds) + " s");
    response.headers.emplace_back("Retry-After", std::to_string(seconds));
    return response;
}

// Password hashing runs on the worker threads, never on an I/O thread; the sign-ups' share is given.
RouteOptions Hashing(std::shared_ptr<WorkShare> share = nullptr) {
    // Routes that should share one limit must be given the same WorkShare object; sign-in passes
    // none and so is not held to the sign-ups' share.
    RouteOptions options;
    options.worker = true;
    options.workShare = std::move(share);
    return options;
}

// Of the worker queue, what the sign-ups may take together: a flood of them leaves sign-in three quarters.
constexpr double kSignUpWorkShare = 0.25;

// Builds the error and leaves the throw to the caller. What the form or the account's state rules
// out is a 400; a missing account, a dead token or wrong credentials is a 401.
RouteError Refused(Refusal refusal) {
    switch (refusal) {
        case Refusal::EmailTaken:
            return BadRequest("the e-mail is already registered");
        case Refusal::NotAGuest:
            return BadRequest("the account is not a guest account");
        case Refusal::InvalidGrant:
            return BadRequest("invalid_grant: the auth code is not valid");
        case Refusal::UnknownAccount:
            return RouteError(401, "Unauthorized", "the account no longer exists");
        case Refusal::UnknownToken:
            return RouteError(401, "Unauthorized", "the refresh token is unknown, spent or expired");
        // Both reach the general answer below the switch. There is no default label, so a compiler
        // that warns about unhandled enumerators will point here when a Refusal is added.
        case Refusal::BadCredentials:
        case Refusal::None:
            break;
    }
    return RouteError(401, "Unauthorized", "invalid credentials");
}

}  // namespace

// Each handler holds its own copy of the shared pointer, so the game state lives at least as long
// as the table keeps the handlers. Where a limiter applies it is asked first, then the form is
// read, and only then is an account touched.
void AddAuthRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("POST", "/auth/signup/guest", Guarded([state](const Request& request) {
                  // The limiter's answer is empty when the request may go on, and otherwise holds
                  // the time to wait.
                  if (auto wait = state->Limiter().AdmitGuestSignUp(request.remoteAddress))
                      return TooManyAttempts(*wait, "guest sign-ups from this address");
                  return SessionAnswer(state->SignUpGuest());
              }));

    // One object for both routes that register an e-mail and password, this sign-up and
    // finish-initial, so the quarter is their total and not a quarter each.
    auto signUps = std::make_shared<WorkShare>(kSignUpWorkShare);
    // The trailing slash is the client's path.
    table.Add("POST", "/auth/signup/", Guarded([state](const Request& request) {
                  if (auto wait = state->Limiter().AdmitEmailSignUp(request.remoteAddress))
                      return TooManyAttempts(*wait, "sign-ups from this address");
                  Credentials form = RegistrationForm(request);
                  // Only a refusal comes back, no tokens: after a successful sign-up the client
                  // still has to call /auth/signin to get a session.
                  Refusal refusal = state->SignUpWithEmail(form.email, form.password, form.nickname);
                  if (refusal != Refusal::None) throw Refused(refusal);
                  return EmptyResponse("account created");
              }),
              Hashing(signUps));

    table.Add("POST", "/auth/signin", Guarded([state](const Request& request) {
                  const std::string& email = RequireField(request, "email");
                  const std::string& password = RequireField(request, "password");
                  // Refused before any hashing, so a flood of guesses costs the server nothing.
                  const std::string account = Accounts::NormalEmail(email);
                  // The limiter is keyed by the normal form of the e-mail, so different spellings
                  // of one address count as the same account. The sign-in itself gets the e-mail
                  // as typed.
                  if (auto wait = state->Limiter().AdmitSignIn(account, request.remoteAddress))
                      return TooManyAttempts(*wait, "sign-in attempts");
                  SignInResult result = state->SignInWithEmail(email, password);
                  if (!result) {
                      // Told before the throw, since nothing after the throw runs and the limiter
                      // would never learn of the wrong guess.
                      state->Limiter().Failed(request.remoteAddress);
                      throw Refused(result.refusal);
                  }
                  // Must name the account by the same normal form as AdmitSignIn above, or the
                  // success would be credited to another key.
                  state->Limiter().Succeeded(account, request.remoteAddress);
                  return SessionAnswer(result);
              }),
              Hashing());

    table.Add("POST", "/auth/signin/refresh", Guarded([state](const Request& request) {
                  // The refresh token is the only proof asked for, with no session cookie, so a
                  // client whose session has run out can still renew. The answer carries a refresh
                  // token too, which the client should keep in place of the one it sent.
                  SignInResult result = state->Renew(RequireField(request, "refreshToken"));
                  if (!result) throw Refused(result.refusal);
                  return SessionAnswer(result);
              }));

    table.Add("POST", "/auth/signin/google", Guarded([state](const Request& request) {
                  const std::string& code = RequireField(request, "token");
                  const std::string& nickname = RequireText(request, "nickname");
                  // This route does not go through RegistrationForm, so it has to apply the
                  // nickname limit itself. The nickname is required on each call, also when the
                  // account already exists.
                  if (nickname.size() > kMaxNickname) throw BadRequest("the nickname is too long");
                  SignInResult result = state->SignInWithGamesCode(code, nickname);
                  if (!result) throw Refused(result.refusal);
                  return SessionAnswer(result);
              }));

    // Ends the cookie's session (and its refresh token).
    table.Add("POST", "/auth/signout", Guarded([state](const Request& request) {
                  // Called for its check alone, and the user it returns is not needed. It has to
                  // come first so that a request without a valid session is refused before SignOut
                  // sees the cookie.
                  RequireSession(request, *state);
                  state->SignOut(request.Cookie("session"));
                  return EmptyResponse("signed out");
              }));

    table.Add("POST", "/auth/signup/finish-initial", Guarded([state](const Request& request) {
                  // The account to finish comes from the session and never from the form, so a
                  // guest can register only its own account. A request without a session is
                  // refused before its form is read.
                  const std::string user = RequireSession(request, *state);
                  Credentials form = RegistrationForm(request);
                  // Can be refused because the e-mail is taken or because the account is no longer
                  // a guest's; Refused turns both into a 400.
                  Refusal refusal = state->FinishGuest(user, form.email, form.password, form.nickname);
                  if (refusal != Refusal::None) throw Refused(refusal);
                  return EmptyResponse("registration finished");
              }),
              Hashing(signUps));

    table.Add("POST", "/auth/signup/delete", Guarded([state](const Request& request) {
                  // The argument is evaluated first, so when the session check throws, nothing is
                  // deleted. As in finish-initial, the user comes from the session, and the
                  // request has no field to name another one.
                  state->DeleteAccount(RequireSession(request, *state));
                  return EmptyResponse("account deleted");
              }));
}

}  // namespace localbackend
