/*
 * Moves the player's values between the preference store and the callers, with a copy in memory
 * for some of them. Integer rows share one path: KeyOf builds the key, Read corrects what is out
 * of range, Write clamps before storing. Coins are kept as decimal text and have their own path.
 * Writes not marked Flush::Later end in Commit, which saves now, waits, or leaves the save to an
 * open SaveTogether scope; Save keeps a failed disk write from reaching the caller.
 */
#include "state/CommonData.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "state/CoinMath.h"
#include "state/Shell.h"
#include "state/TimeUtils.h"

namespace pomora {

namespace {

// Only what std::to_string writes: an optional minus, then digits without a leading zero
// ("0" itself excepted) and never "-0".
bool ParseCanonicalInt64(std::string_view text, int64_t& out) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // For "-0" the digits are "0" but the text is not, so it is refused; "007" fails on its
    // leading zero and "-" on having no digits.
    if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || text != "0")))
        return false;
    return ParseDecimalInt64(text, out);
}

Log& GameLog() {
    return GameContext::Current().GetEngine().GetLog();
}

}  // namespace

CommonData::CommonData(GameContext::Key /*key*/, GameContext& context) : _context(context) {
    for (int32_t i = 0; i < MaxAnimal; ++i) {
        SyntheticItem item;
        item.Level = Read(stored::SlotLevel, i);
        if (auto sprite = Store().GetString(std::string(stored::SlotSprite) + std::to_string(i)))
            item.SetSprite(*sprite);
        _gameItems.emplace(i, std::move(item));
    }
    _tables = GameTables::Load(context.GetEngine().GetResources());
    _lastSaveMicros = context.GetEngine().GetClock().TimeMicros();  // nothing is pending yet
}

// ----- saving together

CommonData::SaveTogether::SaveTogether(CommonData& data)
    : _data(data), _exceptions(std::uncaught_exceptions()) {
    ++_data._holdFlushes;
}

// The count of exceptions taken at construction is compared, not just tested for zero, so a scope
// opened while another exception is already unwinding can still save.
CommonData::SaveTogether::~SaveTogether() noexcept(false) {
    if (--_data._holdFlushes > 0 || !_data._flushHeld) return;
    // Cleared before the unwinding check, so that an abandoned action does not make a later scope
    // save when it wrote nothing.
    _data._flushHeld = false;
    // Unwinding: the action did not finish, so none of it is made durable.
    if (std::uncaught_exceptions() > _exceptions) return;
    _data.Save();
}

void CommonData::Commit(Flush flush) {
    if (_holdFlushes > 0) {
        // Even a Soon flush is noted here, and the end of the outermost scope then saves without
        // looking at the age of the last save.
        _flushHeld = true;
        return;
    }
    int64_t now = _context.GetEngine().GetClock().TimeMicros();
    // Four seconds after the last save a Soon flush returns here; at ten it saves. No timer is
    // started, so the value waits for a later commit.
    if (flush == Flush::Soon && now - _lastSaveMicros < kSaveSoonSeconds * 1'000'000) return;
    Save();
}

void CommonData::Save() {
    // Stamped whether or not it worked: a failing disk is tried again at the next save due,
    // not at every write.
    _lastSaveMicros = _context.GetEngine().GetClock().TimeMicros();
    try {
        Store().Save();
    } catch (const std::exception& e) {
        // Only the first failure of a row of failures is logged, and not even that one when the
        // store reports that it has already told of being unwritable.
        if (!_saveFailing && !Store().SavesToldUnwritable()) {
            GameLog().Write(std::string("save: cannot write the save (") + e.what() +
                            "); playing on with the values in memory, trying again at each save");
        }
        _saveFailing = true;
        return;
    }
    if (_saveFailing) GameLog().Write("save: written again, nothing was lost");
    _saveFailing = false;
}

// ----- the stored rows

std::string CommonData::KeyOf(const StoredInt& row, int32_t number) {
    std::string key(row.before);
    switch (row.part) {
        case KeyPart::None:
            break;
        case KeyPart::Date:
            // The date is taken at each call, so a row read before midnight and written after it
            // uses two different keys.
            key += TimeUtils::Getyyyy_MM_dd();
            break;
        case KeyPart::Number:
            key += std::to_string(number);
            break;
    }
    key += row.after;
    return key;
}

int32_t CommonData::Checked(const StoredInt& row, const std::string& key, int32_t value) {
    if (value >= row.min && value <= row.max) return value;
    // With a range of 0 to 5, a stored 9 is read as 5 under Clamp and as the row's default
    // otherwise. The store keeps the 9 until the row is next written.
    int32_t fixed = row.outOfRange == OutOfRange::Clamp ? std::clamp(value, row.min, row.max)
                                                        : row.defaultValue;
    GameLog().Write("stored " + key + " out of range: " + std::to_string(value) + ", read as " +
                    std::to_string(fixed));
    return fixed;
}

int32_t CommonData::Read(const StoredInt& row, int32_t number) {
    if (row.cachedForRun) {
        // The copy is found by the row's address alone and `number` plays no part, so a row whose
        // key carries a number must not be cached: all its numbers would share one value.
        if (auto it = _kept.find(&row); it != _kept.end()) return it->second;
    }
    std::string key = KeyOf(row, number);
    int32_t value = Checked(row, key, Store().GetInt(key, row.defaultValue));
    if (row.cachedForRun) _kept[&row] = value;
    return value;
}

void CommonData::Write(const StoredInt& row, int32_t value, int32_t number, Keep keep,
                       Flush flush) {
    value = std::clamp(value, row.min, row.max);
    // With Keep::Copy a cached row that was already read goes on answering the old value for this
    // run, while the store holds the new one.
    if (row.cachedForRun && keep == Keep::Update) _kept[&row] = value;
    // A countdown at 0 writes 0 every second: that must not save what waits to be saved soon.
    if (Store().SetInt(KeyOf(row, number), value) && flush != Flush::Later) Commit(flush);
}

void CommonData::Add(const StoredInt& row, int32_t number, Flush flush) {
    int32_t value = Read(row, number);
    // Compared before adding, so a count at the row's maximum stays there and the addition cannot
    // overflow. For a cached daily row the sum goes under the new day's key after midnight, still
    // counted from the kept value.
    Write(row, value < row.max ? value + 1 : row.max, number, Keep::Update, flush);
}

std::optional<int64_t> CommonData::ReadInt64Text(const StoredInt64Text& row) const {
    // A missing key yields the row's default as text and parses like any other, so the empty
    // result means that the stored text is unreadable, not that it is absent.
    std::string text = Store().GetString(row.key, std::to_string(row.defaultValue)).value_or("");
    int64_t value = 0;
    if (!ParseCanonicalInt64(text, value)) return std::nullopt;
    return value;
}

// ----- coins

int64_t CommonData::GetCoin() {
    if (Read(stored::Init) == 0) {
        // The coins go in before the flag: a run cut short between the two gives them again
        // instead of leaving the player without them.
        SetCoin(InitCoin);
        Write(stored::Init, 1, 0, Keep::Update, Flush::Later);  // saved with the next write
    }
    std::optional<int64_t> coin = ReadInt64Text(stored::Coin);
    if (!coin) {
        GameLog().Write("_COIN unreadable: " + Store().GetString(Coin).value_or(""));
        return 0;
    }
    return std::max<int64_t>(*coin, 0);
}

int64_t CommonData::PeekCoin() const {
    // Asks the store directly because Read may fill the run's cache, and looking must change
    // nothing.
    if (Store().GetInt(KeyOf(stored::Init), 0) == 0) return InitCoin;
    return std::max<int64_t>(ReadInt64Text(stored::Coin).value_or(0), 0);
}

void CommonData::SetCoin(int64_t coin) {
    Store().SetString(Coin, std::to_string(coin));
    Commit();
}

void CommonData::AddCoin(int64_t coin, Flush flush) {
    // GetCoin runs first, so adding 50 on a fresh store gives the starting 2000 and then stores
    // 2050. A negative amount subtracts.
    Store().SetString(Coin, std::to_string(coins::Add(coin, GetCoin())));
    Commit(flush);
}

// ----- levels

void CommonData::SetCurrentLevel(int32_t level) {
    // Compared with the stored level even when nothing loaded it yet, so a raise can never
    // lower what was stored.
    if (level > GetCurrentLevel()) Write(stored::CurrentLevel, level);
}

// ----- time

void CommonData::SetOnLineTimestamp(int64_t nowSecond) {
    Store().SetString(stored::OnLineTimestamp.key, std::to_string(nowSecond));
    Commit(Flush::Soon);
}

std::string CommonData::GetOnLineTimestamp() {
    return Store().GetString(stored::OnLineTimestamp.key, "0").value_or("0");
}

// ----- identity

std::optional<std::string> CommonData::KeptText(std::optional<std::string>& kept,
                                                std::string_view key) {
    // An empty kept text counts as not loaded, so the store is asked again at each call until it
    // has something.
    if (kept && !kept->empty()) return kept;
    kept = Store().GetString(key);
    return kept;
}

void CommonData::WriteText(std::optional<std::string>& kept, std::string_view key,
                           std::string value) {
    // Copied before the next line moves `value` away.
    kept = value;
    Store().SetString(key, std::move(value));
    Commit();
}

std::optional<std::string> CommonData::GetAvatar() {
    const GameSettings& settings = _context.Settings();
    if (settings.IsEditor()) return settings.sampleAvatarUrl;
    return KeptText(_avatar, stored::Avatar);
}

std::optional<std::string> CommonData::getUserId() {
    const GameSettings& settings = _context.Settings();
    if (settings.IsEditor()) return settings.testUserId;
    std::optional<std::string> id = KeptText(_userId, stored::UserId);
    // An empty id counts as none. If the source has no id yet either, it is asked again at the
    // next call.
    if ((!id || id->empty()) && _userIdSource) _userId = _userIdSource();
    return _userId;
}

// ----- the board

void CommonData::UpdateGameItemsData() {
    PreferenceStore& store = Store();
    for (const auto& [i, item] : _gameItems) {
        store.SetInt(KeyOf(stored::SlotLevel, i), item.Level);
        // A slot without a picture is written as an empty string, so the picture of an item that
        // left the slot does not come back at the next start.
        store.SetString(std::string(stored::SlotSprite) + std::to_string(i),
                        item.GetSprite().value_or(""));
    }
    Commit();
}

int64_t CommonData::GetGenCoin(int32_t level) const {
    auto it = _tables.genCoin.find(level);
    if (it == _tables.genCoin.end()) {
        throw std::out_of_range("Config/GenCoin has no level " + std::to_string(level));
    }
    return it->second;
}

// ----- values of the run

void CommonData::DeleteAll() {
    // Reset in place, so that a reference to a slot record stays good.
    for (auto& [i, item] : _gameItems)
        item = SyntheticItem{};
    // Without this, cached rows would go on answering from before the reset. With the Init row
    // gone from memory and store, the next GetCoin gives the starting coins again.
    _kept.clear();
    _userId.reset();
    _weChatOpenId.reset();
    _avatar.reset();
    _nickname.reset();
    _currentGenCoin = 0;
    Store().DeleteAll();
    Commit();
}

}  // namespace pomora
