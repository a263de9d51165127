#!/usr/bin/env python3
"""Writes the four economy tables of assets/Config from the curves below.

The curves are the design; the JSON files are what the game ships. Change a curve, run
this, then run simulate.py to see what the change does to the pace of the game.
"""

from __future__ import annotations

import json
import math
from pathlib import Path

CONFIG = Path(__file__).resolve().parents[2] / "assets" / "Config"

NAMES = (
    "樱桃 草莓 葡萄 蓝莓 柠檬 橘子 桃子 红苹果 青苹果 雪梨 香蕉 芒果 猕猴桃 番茄 牛油果 椰子 "
    "菠萝 哈密瓜 西瓜 橄榄 栗子 花生 玉米 胡萝卜 茄子 辣椒 甜椒 黄瓜 西兰花 蘑菇 土豆 红薯 "
    "洋葱 大蒜 生菜 豆角 金苹果 招财果 聚宝果 福禄果 如意果 吉祥果 富贵果"
).split()
TOP_FRUIT = 37
DIVIDEND = 38
LEVELS = range(1, len(NAMES) + 1)


def income_per_second() -> dict[int, int]:
    """Coins per second of one fruit.

    A level earns at least as much as two of the level below, so a merge never lowers the
    income. Early merges pay a bonus of up to 12 % on top that fades out by level 14: the
    top levels must stay far below the 64-bit coin limit. The dividend fruit cannot merge
    any further, so it earns as much as four fruits of level 37.
    """
    income = {1: 1}
    for level in range(2, TOP_FRUIT + 1):
        bonus = max(0.0, 0.12 - 0.01 * (level - 2))
        income[level] = math.ceil(income[level - 1] * 2 * (1 + bonus))
    income[DIVIDEND] = 4 * income[TOP_FRUIT]
    return income


def price_factor() -> dict[int, int]:
    """Seconds of the whole board's income that one purchase costs, from level 7 on.

    Past level 7 the price is the board's income times this factor, so the factor is the
    wait for one purchase whatever the board earns.
    """
    factor = {level: round(12 * 1.085 ** (level - 7)) for level in range(7, TOP_FRUIT + 1)}
    for level in range(DIVIDEND, len(NAMES) + 1):
        factor[level] = factor[TOP_FRUIT]
    return factor


def recycling_price(income: dict[int, int], factor: dict[int, int]) -> dict[int, int]:
    """Seconds of the fruit's own income: 15, or half the level's factor once that is more.

    That stays well below what the fruit cost to build, and ten times the value at the
    highest level (the turtle's video reward) comes to a few purchases. A dividend fruit
    pays twice a fruit of level 37, since two of them made it; the picture numbers above
    38, which only the turtle reads, 10 % more each.
    """
    price = {}
    for level in range(1, TOP_FRUIT + 1):
        price[level] = income[level] * max(15, factor.get(level, 0) // 2)
    for level in range(DIVIDEND, len(NAMES) + 1):
        price[level] = price[TOP_FRUIT] * (20 + level - DIVIDEND) // 10
    return price


def unlock_amount() -> dict[int, int]:
    """Whole yuan, rising slowly; levels 1 to 42 stay below the 1000 yuan notice."""
    amount = {level: max(1, round(2.2 * 1.09 ** (level - 1))) for level in range(1, TOP_FRUIT + 1)}
    for i, level in enumerate(range(DIVIDEND, len(NAMES) + 1)):
        amount[level] = 50 + 4 * i
    return amount


def write(name: str, table: dict) -> None:
    text = json.dumps({str(k): v for k, v in table.items()}, ensure_ascii=False, indent=2)
    (CONFIG / name).write_text(text + "\n", encoding="utf-8")


def main() -> None:
    income = income_per_second()
    factor = price_factor()
    amount = unlock_amount()
    CONFIG.mkdir(parents=True, exist_ok=True)
    write("RecyclingPrice.json", recycling_price(income, factor))
    write("GenCoin.json", {level: 4 * income[level] for level in income})
    items = {
        level: {
            "name": NAMES[level - 1],
            "texture": f"Texture/items/{level}",
            "amount": amount[level],
        }
        for level in LEVELS
    }
    write("Item.json", items)
    write("ItemPrice.json", factor)


if __name__ == "__main__":
    main()
