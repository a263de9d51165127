"""Tests of the economy simulator: its copy of the game's rules, its table checks, and the
pace that the shipped tables give. Run: python3 -m unittest discover tools/economy
"""

import json
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import simulate  # noqa: E402


class PriceRuleTest(unittest.TestCase):
    def test_early_prices_escalate_by_five_percent_rounded_half_to_even(self):
        price = simulate.PriceRule({})
        expected = {0: 105, 1: 105, 2: 110, 3: 116, 4: 122, 5: 128, 6: 134, 7: 141, 8: 148,
                    9: 155, 10: 163, 11: 171, 12: 180, 20: 265}
        for times, value in expected.items():
            with self.subTest(times=times):
                self.assertEqual(price(times, 6, 999), value)

    def test_video_reward_is_the_next_twelve_prices(self):
        price = simulate.PriceRule({7: 10})
        self.assertEqual(price.next_twelve(0, 1, 0), 1598)
        self.assertEqual(price.next_twelve(40, 7, 3), 12 * 30)

    def test_from_level_seven_the_price_is_income_times_factor(self):
        price = simulate.PriceRule({7: 10, 12: 25})
        self.assertEqual(price(500, 7, 40), 400)
        self.assertEqual(price(500, 12, 40), 1000)
        self.assertEqual(price(3, 7, 0), 0)


class ItemLevelTest(unittest.TestCase):
    def test_purchase_levels_cycle_then_settle(self):
        # highest level -> levels for t = -1, 0, 1, 2, 3, 4 and 25
        table = {
            6: [1, 1, 1, 1, 1, 1, 1],
            7: [3, 1, 2, 3, 1, 2, 1],
            8: [4, 1, 2, 3, 4, 1, 1],
            10: [6, 3, 4, 5, 6, 3, 3],
            37: [33, 30, 31, 32, 33, 30, 30],
            40: [36, 33, 34, 35, 36, 33, 33],
            41: [37, 34, 35, 36, 37, 34, 34],
            42: [37, 35, 36, 37, 37, 35, 35],
            43: [37, 36, 37, 37, 37, 36, 36],
        }
        for highest, levels in table.items():
            for t, level in zip([-1, 0, 1, 2, 3, 4, 25], levels):
                with self.subTest(highest=highest, t=t):
                    self.assertEqual(simulate.item_level(highest, t), level)


class MergeVideoTest(unittest.TestCase):
    def test_schedule_from_a_fresh_install(self):
        flag, shown = True, []
        for n in range(1, 200):
            show, flag = simulate.merge_video(n, flag)
            if show:
                shown.append(n)
        self.assertEqual(
            shown,
            [15, 30, 45, 60, 75, 84, 90, 96, 105, 108, 120, 132, 135, 144, 150, 156, 165, 180,
             195],
        )


class TableCheckTest(unittest.TestCase):
    def problems_after(self, name, change):
        """Copies the shipped tables, edits one of them and returns what the check says."""
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        for f in simulate.DEFAULT_CONFIG.glob("*.json"):
            shutil.copy(f, folder)
        path = folder / name
        path.write_text(change(path.read_text(encoding="utf-8")), encoding="utf-8")
        with self.assertRaises(simulate.TableError) as caught:
            simulate.load_tables(folder)
        return "\n".join(caught.exception.problems)

    def test_shipped_tables_pass(self):
        tables = simulate.load_tables(simulate.DEFAULT_CONFIG)
        self.assertEqual(tables.gen_coin[1], tables.gen_coin_raw[1] // 4)

    def test_broken_tables_are_reported(self):
        def drop(level):
            def change(text):
                table = json.loads(text)
                del table[str(level)]
                return json.dumps(table, ensure_ascii=False)
            return change

        def set_value(level, value):
            def change(text):
                table = json.loads(text)
                table[str(level)] = value
                return json.dumps(table, ensure_ascii=False)
            return change

        cases = [
            ("GenCoin.json", drop(38), "levels missing: 38"),
            ("GenCoin.json", set_value(5, 10), "not a multiple of 4"),
            ("GenCoin.json", lambda t: t.replace('"7":', '"07": 8, "7":'), "occurs twice"),
            ("RecyclingPrice.json", lambda t: t.replace('"3":', '"x3":'),
             "'x3' is not a decimal integer"),
            ("RecyclingPrice.json", set_value(2, 0), "level 2 pays nothing"),
            ("RecyclingPrice.json", set_value(2, "45"), "is not an int64"),
            ("ItemPrice.json", set_value(9, "14"), "mixes strings and numbers"),
            ("ItemPrice.json", set_value(9, "1.5"), "is not a decimal integer"),
            ("ItemPrice.json", set_value(9, 2**31), "out of 32-bit range"),
            ("Item.json", lambda t: t.replace('"Texture/items/4"', '"Texture/items/5"'),
             "texture must be 'Texture/items/4'"),
            ("Item.json", lambda t: t.replace('"amount": 66', '"amount": 660'),
             "1000 yuan"),
            ("Item.json", lambda t: t.replace("草莓", "樱桃"), "names used twice: 樱桃"),
            ("Pokedex.json", drop(10), "levels missing: 10"),
            ("Pokedex.json", lambda t: t.replace("聚宝果", "宝果", 1), "dividend picture 39"),
            ("Item.json", lambda t: "[" + t + "]", "not a JSON object"),
        ]
        for name, change, message in cases:
            with self.subTest(name=name, message=message):
                self.assertIn(message, self.problems_after(name, change))

    def test_a_level_earning_less_than_two_below_it_is_reported(self):
        problems = self.problems_after("GenCoin.json", lambda t: t.replace('"3": 28', '"3": 20'))
        self.assertIn("level 3 earns less than two of level 2", problems)


class PlayerTest(unittest.TestCase):
    def test_full_board_without_a_pair_recycles_its_lowest_fruit_to_buy(self):
        tables = simulate.load_tables(simulate.DEFAULT_CONFIG)
        game = simulate.Simulation(tables, simulate.Player())
        game.board = [simulate.Fruit(level, 0) for level in range(2, 14)]
        game.highest = 13
        price_before = game.current_price()
        game.coins = price_before + 1
        game.board[0] = None  # what the price will be once the level-2 fruit is sold
        price_after = game.current_price()
        game.board[0] = simulate.Fruit(2, 0)

        self.assertEqual(game.act(), 0)

        # The bought level 9 (four below the highest) merges up through 13 into a new 14.
        self.assertEqual(sorted(f.level for f in game.board if f), [3, 4, 5, 6, 7, 8, 14])
        self.assertEqual((game.out.recycled, game.out.purchases, game.highest), (1, 1, 14))
        self.assertEqual(game.coins, price_before + 1 + tables.recycling[2] - price_after)


class PaceTest(unittest.TestCase):
    """The shipped tables keep the pace that the game's design asks for."""

    @classmethod
    def setUpClass(cls):
        tables = simulate.load_tables(simulate.DEFAULT_CONFIG)
        cls.idle = simulate.Simulation(tables, simulate.Player()).run(30 * 86400)

    def test_early_levels_come_within_minutes(self):
        self.assertLessEqual(self.idle.reached[5], 2 * 60)
        self.assertLessEqual(self.idle.reached[7], 10 * 60)

    def test_the_idle_player_reaches_every_level(self):
        self.assertIn(simulate.TOP_PICTURE, self.idle.reached)
        times = [self.idle.reached[lvl] for lvl in range(1, simulate.TOP_PICTURE + 1)]
        self.assertEqual(times, sorted(times))

    def test_videos_only_speed_the_game_up(self):
        tables = simulate.load_tables(simulate.DEFAULT_CONFIG)
        watcher = simulate.Simulation(tables, simulate.Player(merge_videos=True)).run(30 * 86400)
        self.assertGreater(watcher.videos, 0)
        self.assertLess(watcher.reached[simulate.TOP_PICTURE], self.idle.reached[simulate.TOP_PICTURE])


if __name__ == "__main__":
    unittest.main()
