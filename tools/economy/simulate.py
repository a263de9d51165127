#!/usr/bin/env python3
"""Checks the shipped economy tables and simulates a player to show how fast levels come.

Sections: table loading and checks, the game's price and purchase rules, the player
simulation, the report. Standard library only; run it from anywhere (see README.md).
"""

from __future__ import annotations

import argparse
import json
import math
import random
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

DEFAULT_CONFIG = Path(__file__).resolve().parents[2] / "assets" / "Config"

INIT_COIN = 2000
FIRST_PRICE = 105
SLOTS = 12
TICK_SECONDS = 4
TOP_FRUIT = 37
DIVIDEND = 38
TOP_PICTURE = 43
INT32_MAX = 2**31 - 1
INT64_MAX = 2**63 - 1

# Levels each table must hold.
RECYCLING_LEVELS = range(1, TOP_PICTURE + 1)
GEN_COIN_LEVELS = range(1, DIVIDEND + 1)
ITEM_LEVELS = range(1, TOP_PICTURE + 1)
ITEM_PRICE_LEVELS = range(7, TOP_PICTURE + 1)
POKEDEX_KEYS = range(1, 11)

# Picture numbers of the dividend draw's prize cells 7..11; the first five draws of an
# installation land on the cells in order, later ones at random among them.
DRAW_PICTURES = {7: 41, 8: 40, 9: 39, 10: 38, 11: 43}
DRAW_STEP_SECONDS = 0.15
DRAW_STEPS_BEFORE_PRIZE = 25
DRAW_PRIZE_SECONDS = 1.0

DECIMAL_NAME = re.compile(r"^[+-]?[0-9]+$")


# --- Table loading and checks ------------------------------------------------------------


class TableError(Exception):
    """The tables break a rule of the loader or of the game's design."""

    def __init__(self, problems: list[str]):
        super().__init__("\n".join(problems))
        self.problems = problems


@dataclass
class Tables:
    recycling: dict[int, int]
    gen_coin: dict[int, int]  # coins per second, as the loader stores them
    gen_coin_raw: dict[int, int]  # coins per 4 seconds, as written
    items: dict[int, dict]
    item_price: dict[int, int]
    pokedex: dict[int, dict]

    def income(self, level: int) -> int:
        return self.gen_coin[level]


class Members(list):
    """A JSON object's members in file order, duplicates kept so that they can be named."""


def _read_object(path: Path, problems: list[str]) -> Members | None:
    try:
        text = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        problems.append(f"{path.name}: missing")
        return None
    except UnicodeDecodeError as e:
        problems.append(f"{path.name}: not UTF-8 ({e})")
        return None
    try:
        members = json.loads(text, object_pairs_hook=Members)
    except json.JSONDecodeError as e:
        problems.append(f"{path.name}: not JSON ({e})")
        return None
    if not isinstance(members, Members):
        problems.append(f"{path.name}: not a JSON object")
        return None
    return members


def _is_int(value: object) -> bool:
    return isinstance(value, int) and not isinstance(value, bool)


def _levels(path: Path, members: Members, problems: list[str]) -> dict[int, object]:
    """Member names parsed as levels the way the game's loader parses them."""
    table: dict[int, object] = {}
    names: dict[int, str] = {}
    for name, value in members:
        if not DECIMAL_NAME.match(name):
            problems.append(f"{path.name}: member name {name!r} is not a decimal integer")
            continue
        level = int(name)
        if not -(2**31) <= level <= INT32_MAX:
            problems.append(f"{path.name}: member name {name!r} is out of 32-bit range")
            continue
        if level in table:
            problems.append(f"{path.name}: level {level} occurs twice ({names[level]!r}, {name!r})")
            continue
        table[level] = value
        names[level] = name
    return table


def _require(path: Path, table: dict[int, object], levels: range, problems: list[str]) -> None:
    missing = [lvl for lvl in levels if lvl not in table]
    if missing:
        problems.append(f"{path.name}: levels missing: {', '.join(map(str, missing))}")


def load_tables(config: Path) -> Tables:
    """Reads and checks the five tables; raises TableError listing every problem found."""
    problems: list[str] = []

    def table(name: str, levels: range) -> dict[int, object]:
        path = config / name
        members = _read_object(path, problems)
        if members is None:
            return {}
        result = _levels(path, members, problems)
        _require(path, result, levels, problems)
        return result

    recycling_raw = table("RecyclingPrice.json", RECYCLING_LEVELS)
    gen_raw = table("GenCoin.json", GEN_COIN_LEVELS)
    items_raw = table("Item.json", ITEM_LEVELS)
    price_raw = table("ItemPrice.json", ITEM_PRICE_LEVELS)
    pokedex_raw = table("Pokedex.json", POKEDEX_KEYS)

    recycling: dict[int, int] = {}
    for level, value in recycling_raw.items():
        if not _is_int(value) or not 0 <= value <= INT64_MAX:
            problems.append(f"RecyclingPrice.json: level {level}: {value!r} is not an int64")
        else:
            recycling[level] = value

    gen_coin: dict[int, int] = {}
    gen_coin_raw: dict[int, int] = {}
    for level, value in gen_raw.items():
        if not _is_int(value) or not 0 <= value <= INT64_MAX:
            problems.append(f"GenCoin.json: level {level}: {value!r} is not an int64")
            continue
        if value % TICK_SECONDS:
            problems.append(
                f"GenCoin.json: level {level}: {value} is not a multiple of 4; "
                f"the game keeps only {value // 4} per second"
            )
        gen_coin_raw[level] = value
        gen_coin[level] = value // TICK_SECONDS

    items: dict[int, dict] = {}
    for level, value in items_raw.items():
        where = f"Item.json: level {level}"
        if not isinstance(value, Members):
            problems.append(f"{where}: not an object")
            continue
        row = dict(value)
        if len(row) != len(value):
            problems.append(f"{where}: a member occurs twice")
        if set(row) != {"name", "texture", "amount"}:
            problems.append(f"{where}: members must be name, texture, amount, not {sorted(row)}")
            continue
        if not isinstance(row["name"], str) or not row["name"]:
            problems.append(f"{where}: name must be a non-empty string")
        if row["texture"] != f"Texture/items/{level}":
            problems.append(f"{where}: texture must be 'Texture/items/{level}'")
        if not _is_int(row["amount"]) or not 0 <= row["amount"] <= INT32_MAX:
            problems.append(f"{where}: amount {row['amount']!r} is not a whole number of yuan")
            continue
        items[level] = row

    item_price: dict[int, int] = {}
    kinds = set()
    for level, value in price_raw.items():
        kinds.add(type(value).__name__)
        if isinstance(value, str) and re.fullmatch(r"[0-9]+", value):
            number = int(value)
        elif _is_int(value):
            number = value
        else:
            problems.append(f"ItemPrice.json: level {level}: {value!r} is not a decimal integer")
            continue
        if number > INT32_MAX:
            problems.append(f"ItemPrice.json: level {level}: {number} is out of 32-bit range")
            continue
        item_price[level] = number
    if len(kinds) > 1:
        problems.append("ItemPrice.json: mixes strings and numbers; write every value one way")

    pokedex: dict[int, dict] = {}
    for key, value in pokedex_raw.items():
        where = f"Pokedex.json: key {key}"
        if not isinstance(value, Members):
            problems.append(f"{where}: not an object")
            continue
        row = dict(value)
        for member in ("name", "skill", "introduce"):
            if not isinstance(row.get(member), str) or not row[member].strip():
                problems.append(f"{where}: {member} must be a non-empty string")
        pokedex[key] = row

    _check_design(recycling, gen_coin, items, item_price, pokedex, problems)
    if problems:
        raise TableError(problems)
    return Tables(recycling, gen_coin, gen_coin_raw, items, item_price, pokedex)


def _check_design(recycling, gen_coin, items, item_price, pokedex, problems) -> None:
    """Rules of the game's design that the loader itself does not enforce."""
    names = [items[lvl]["name"] for lvl in ITEM_LEVELS if lvl in items]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        problems.append(f"Item.json: names used twice: {', '.join(duplicates)}")
    for lvl in RECYCLING_LEVELS:
        if recycling.get(lvl) == 0:
            problems.append(f"RecyclingPrice.json: level {lvl} pays nothing")
    for lvl in GEN_COIN_LEVELS:
        if gen_coin.get(lvl) == 0:
            problems.append(f"GenCoin.json: level {lvl} earns nothing")
    fruit_incomes = [gen_coin[lvl] for lvl in range(1, TOP_FRUIT + 1) if lvl in gen_coin]
    for lvl, (low, high) in enumerate(zip(fruit_incomes, fruit_incomes[1:]), start=1):
        if high < 2 * low:
            problems.append(
                f"GenCoin.json: level {lvl + 1} earns less than two of level {lvl}, "
                "so merging them would lower the income"
            )
    for lvl in ITEM_PRICE_LEVELS:
        if item_price.get(lvl) == 0:
            problems.append(f"ItemPrice.json: level {lvl} makes every purchase free")
    amounts = [items[lvl]["amount"] for lvl in ITEM_LEVELS if lvl in items]
    if any(b < a for a, b in zip(amounts, amounts[1:])):
        problems.append("Item.json: unlock amounts must not fall as the level rises")
    if len(amounts) == len(ITEM_LEVELS) and sum(amounts[:-1]) >= 1000:
        problems.append(
            f"Item.json: amounts of levels 1-42 add up to {sum(amounts[:-1])} yuan, "
            "not below the 1000 yuan of the withdrawal notice"
        )
    if all(k in pokedex for k in range(1, 7)) and all(l in items for l in range(38, 44)):
        for key, lvl in zip(range(1, 7), range(38, 44)):
            if pokedex[key].get("name") != items[lvl]["name"]:
                problems.append(
                    f"Pokedex.json: key {key} is named {pokedex[key].get('name')!r}, "
                    f"but the dividend picture {lvl} is {items[lvl]['name']!r}"
                )


# --- The game's price and purchase rules -------------------------------------------------


class PriceRule:
    """GetPrice: escalating below level 7, then income per second times the level's factor."""

    def __init__(self, item_price: dict[int, int]):
        self._item_price = item_price
        self._early = [FIRST_PRICE]

    def _early_price(self, times: int) -> int:
        while len(self._early) <= times:
            n = len(self._early)
            # Doubles rounded to the nearest, ties to even, as the game rounds.
            self._early.append(FIRST_PRICE if n <= 1 else round(self._early[-1] * 1.05))
        return self._early[max(times, 0)]

    def __call__(self, times: int, highest: int, per_second: int) -> int:
        if highest < 7:
            return self._early_price(times)
        return per_second * self._item_price[highest]

    def next_twelve(self, times: int, highest: int, per_second: int) -> int:
        return sum(self(times + i, highest, per_second) for i in range(12))


def item_level(highest: int, bought_at_highest: int) -> int:
    """GetItemLevel: `bought_at_highest` counts purchases at this highest level from 0, -1 none."""
    if highest < 7:
        return 1
    t = bought_at_highest
    if t == -1:
        return highest - 4 if highest <= 40 else TOP_FRUIT
    base = 1 if highest < 9 else highest - 7
    if t < 25:
        base += t % 3 if highest == 7 else t % 4
    return min(base, TOP_FRUIT)


def merge_video(merges: int, wait_for_twelve: bool) -> tuple[bool, bool]:
    """Whether merge number `merges` shows the reward video, and the stored 12/15 flag after."""
    if 76 <= merges <= 156:
        if wait_for_twelve:
            return (True, False) if merges % 12 == 0 else (False, True)
        return (True, True) if merges % 15 == 0 else (False, False)
    return merges % 15 == 0, wait_for_twelve


# --- The player simulation ---------------------------------------------------------------


@dataclass
class Player:
    """How the simulated player plays: always idle-greedy, optionally watching videos."""

    merge_videos: bool = False
    free_coin_videos: bool = False
    video_seconds: int = 30

    def label(self) -> str:
        if self.free_coin_videos and self.merge_videos:
            return "all videos"
        if self.merge_videos:
            return "merge videos"
        if self.free_coin_videos:
            return "free-coin videos"
        return "idle"


@dataclass
class Fruit:
    level: int
    cost: int  # coins paid for the purchases it was merged from


@dataclass
class Outcome:
    player: Player
    reached: dict[int, int] = field(default_factory=dict)  # level -> second first reached
    purchases: int = 0
    merges: int = 0
    videos: int = 0
    recycled: int = 0
    longest_wait: int = 0  # seconds between two purchases
    longest_wait_at: int = 0  # highest level during that wait
    cheapest_build: dict[int, int] = field(default_factory=dict)  # level -> fewest coins
    max_coins: int = 0
    seconds: int = 0


class Simulation:
    """One player from a fresh install until the top picture level or the time limit.

    Time runs in whole seconds. The board pays every 4 s; between ticks nothing changes
    the coins, so the player acts right after each tick, at the start and whenever a video
    or a dividend draw ends. Prices use the board's income after the player's merges, as
    the home screen's once-a-second refresh does.
    """

    def __init__(self, tables: Tables, player: Player, seed: int = 1):
        self.t = tables
        self.player = player
        self.price = PriceRule(tables.item_price)
        self.random = random.Random(seed)
        self.coins = INIT_COIN
        self.buy_times = 0
        self.highest = 1
        self.bought_at: dict[int, int] = {}
        self.board: list[Fruit | None] = [None] * SLOTS
        self.merges = 0
        self.wait_for_twelve = True
        self.draws = 0
        self.now = 0
        self.busy_until = 0
        self.last_purchase = 0
        self.video_pending = False
        self.out = Outcome(player)
        self.out.reached[1] = 0

    # Board helpers.
    def per_second(self) -> int:
        return sum(self.t.income(f.level) for f in self.board if f)

    def current_price(self) -> int:
        return self.price(self.buy_times, self.highest, self.per_second())

    def raise_highest(self, level: int) -> None:
        if level > self.highest:
            for lvl in range(self.highest + 1, level + 1):
                self.out.reached.setdefault(lvl, self.now)
            self.highest = level

    def note_fruit(self, fruit: Fruit) -> None:
        best = self.out.cheapest_build.get(fruit.level)
        if best is None or fruit.cost < best:
            self.out.cheapest_build[fruit.level] = fruit.cost

    def equal_pair(self) -> tuple[int, int] | None:
        """The lowest level held twice (dividend fruits never merge)."""
        by_level: dict[int, list[int]] = {}
        for i, f in enumerate(self.board):
            if f and f.level < DIVIDEND:
                by_level.setdefault(f.level, []).append(i)
        for level in sorted(by_level):
            if len(by_level[level]) >= 2:
                return by_level[level][0], by_level[level][1]
        return None

    # Player actions; each returns seconds the player is then busy.
    def merge(self, start: int, end: int) -> int:
        a, b = self.board[start], self.board[end]
        if a.level == TOP_FRUIT:
            return self.draw(start, end)
        self.board[start] = None
        fruit = Fruit(b.level + 1, a.cost + b.cost)
        self.board[end] = fruit
        self.note_fruit(fruit)
        self.merges += 1
        self.out.merges += 1
        if fruit.level > self.highest:
            self.raise_highest(fruit.level)  # the new-level dialog, no merge reward
            return 0
        if self.merges == 3:
            return 0  # the cash red envelope
        show, self.wait_for_twelve = merge_video(self.merges, self.wait_for_twelve)
        if show and self.player.merge_videos:
            return self.watch_video()
        return 0

    def draw(self, start: int, end: int) -> int:
        cell = self.draws + 7 if self.draws <= 4 else 11 - self.random.randrange(5)
        self.draws += 1
        picture = DRAW_PICTURES[cell]
        cost = self.board[start].cost + self.board[end].cost
        self.board[start] = None
        self.board[end] = Fruit(DIVIDEND, cost)
        self.note_fruit(self.board[end])
        self.raise_highest(picture)
        return math.ceil(DRAW_STEP_SECONDS * (cell + DRAW_STEPS_BEFORE_PRIZE) + DRAW_PRIZE_SECONDS)

    def watch_video(self) -> int:
        """The reward arrives when the video closes; coins keep ticking meanwhile."""
        self.out.videos += 1
        self.video_pending = True
        return self.player.video_seconds

    def pay_video(self) -> None:
        self.coins += self.price.next_twelve(self.buy_times, self.highest, self.per_second())

    def recycle_lowest(self) -> None:
        i = min(range(SLOTS), key=lambda k: (self.board[k].level, k))
        self.coins += self.t.recycling[self.board[i].level]
        self.board[i] = None
        self.out.recycled += 1

    def buy(self, price: int) -> None:
        self.coins -= price
        level = item_level(self.highest, self.bought_at.get(self.highest, -1))
        slot = self.board.index(None)
        self.board[slot] = Fruit(level, price)
        self.note_fruit(self.board[slot])
        self.buy_times += 1
        self.bought_at[self.highest] = self.bought_at.get(self.highest, -1) + 1
        self.out.purchases += 1
        wait = self.now - self.last_purchase
        if wait > self.out.longest_wait:
            self.out.longest_wait, self.out.longest_wait_at = wait, self.highest
        self.last_purchase = self.now

    def act(self) -> int:
        """Plays until the player has to wait; returns seconds busy (0 = wait for the tick)."""
        while True:
            pair = self.equal_pair()
            if pair:
                busy = self.merge(*pair)
                if busy:
                    return busy
                continue
            price = self.current_price()
            if self.coins - price <= 0:
                # The buy button gives way to the free-coin offer.
                return self.watch_video() if self.player.free_coin_videos else 0
            if None not in self.board:
                self.recycle_lowest()  # makes room; the price is asked again without it
                continue
            self.buy(price)

    def run(self, max_seconds: int) -> Outcome:
        next_tick = TICK_SECONDS
        while self.now <= max_seconds and self.highest < TOP_PICTURE:
            if self.now >= self.busy_until:
                if self.video_pending:
                    self.video_pending = False
                    self.pay_video()
                busy = self.act()
                self.out.max_coins = max(self.out.max_coins, self.coins)
                if busy:
                    self.busy_until = self.now + busy
            if self.busy_until > self.now:
                upcoming = min(next_tick, self.busy_until)
            else:
                upcoming = next_tick
            self.now = upcoming
            if self.now == next_tick:
                self.coins += TICK_SECONDS * self.per_second()
                next_tick += TICK_SECONDS
        self.out.seconds = self.now
        self.out.max_coins = max(self.out.max_coins, self.coins)
        return self.out


# --- The report --------------------------------------------------------------------------


def clock(seconds: int | None) -> str:
    if seconds is None:
        return "-"
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return f"{h}:{m:02d}:{s:02d}"


def slowest_step(out: Outcome) -> tuple[int, int]:
    """(level, seconds) of the longest wait from one level to the next."""
    steps = [
        (lvl, out.reached[lvl] - out.reached[lvl - 1])
        for lvl in range(2, TOP_PICTURE + 1)
        if lvl in out.reached and lvl - 1 in out.reached
    ]
    return max(steps, key=lambda s: s[1])


def report(tables: Tables, outcomes: list[Outcome]) -> bool:
    """Prints the tables' summary and the times; returns whether every player finished."""
    fine = True
    print("time of play until the highest level first reaches the level (h:mm:ss)")
    head = f"{'level':>5}  " + "  ".join(f"{o.player.label():>14}" for o in outcomes) + "  name"
    print(head)
    print("-" * len(head))
    for lvl in range(2, TOP_PICTURE + 1):
        cells = "  ".join(f"{clock(o.reached.get(lvl)):>14}" for o in outcomes)
        print(f"{lvl:>5}  {cells}  {tables.items[lvl]['name']}")
    print()
    for o in outcomes:
        level, seconds = slowest_step(o)
        print(
            f"{o.player.label()}: {o.purchases} purchases, {o.merges} merges, "
            f"{o.videos} videos, {o.recycled} recycled; slowest step to level {level} "
            f"({clock(seconds)}), longest wait for one purchase {clock(o.longest_wait)} "
            f"at level {o.longest_wait_at}; most coins held {o.max_coins:.3e}"
        )
        if TOP_PICTURE not in o.reached:
            print(f"  did not reach level {TOP_PICTURE} within {clock(o.seconds)}")
            fine = False
        if o.max_coins > INT64_MAX // 1000:
            print("  coins come within a factor 1000 of the 64-bit limit")
            fine = False
    full_board = SLOTS * tables.income(DIVIDEND)
    print(
        f"a board of twelve dividend fruits would need {INT64_MAX / full_board / 86400:.0f} "
        "days of uninterrupted play to reach the 64-bit coin limit"
    )
    idle = outcomes[0]
    print()
    print("recycling against the cheapest fruit the idle player built:")
    worst = max(
        (tables.recycling[lvl] / cost, lvl)
        for lvl, cost in idle.cheapest_build.items()
        if cost > 0
    )
    print(f"  highest share {worst[0]:.0%} at level {worst[1]}")
    if worst[0] >= 0.5:
        print("  recycling pays half or more of what the fruit cost")
        fine = False
    amounts = [tables.items[lvl]["amount"] for lvl in ITEM_LEVELS]
    print(f"unlock amounts: levels 1-42 add up to {sum(amounts[:-1])} yuan")
    return fine


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", type=Path, default=DEFAULT_CONFIG, help="table folder")
    parser.add_argument("--check", action="store_true", help="only check the tables")
    parser.add_argument("--video-seconds", type=int, default=30, help="length of one video")
    parser.add_argument("--days", type=float, default=30, help="give up after this much play")
    parser.add_argument("--seed", type=int, default=1, help="seed of the later dividend draws")
    args = parser.parse_args(argv)

    try:
        tables = load_tables(args.config)
    except TableError as e:
        for problem in e.problems:
            print(problem, file=sys.stderr)
        return 1
    print(f"tables in {args.config} are complete and well formed")
    if args.check:
        return 0
    print()
    players = [
        Player(),
        Player(merge_videos=True, video_seconds=args.video_seconds),
        Player(merge_videos=True, free_coin_videos=True, video_seconds=args.video_seconds),
    ]
    limit = int(args.days * 86400)
    outcomes = [Simulation(tables, p, args.seed).run(limit) for p in players]
    return 0 if report(tables, outcomes) else 1


if __name__ == "__main__":
    sys.exit(main())
