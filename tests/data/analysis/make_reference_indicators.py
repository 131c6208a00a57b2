#!/usr/bin/env python3
"""Writes reference_indicators.txt: a synthetic daily bar series and indicator values computed here, once,
by a deliberately naive second implementation (plain Python, no shared code with the C++ engine: every
window is recomputed from scratch at every bar).

Textbook indicators (SMA, WMA, Bollinger with population deviation, CCI, Williams %R, momentum, the ROC
family, OBV, min/max and their indexes, midpoint, midprice, sum, price transforms, BOP, true range) follow
their usual definitions. The rest follow the conventions the client uses, which differ from some charting
packages: EMA seeded with the first value, MACD histogram = 2 x (DIF - DEA), RSI from plain sums of the last
n changes, ATR as a plain mean of true ranges, KDJ K = latest raw stochastic and D = plain mean of the last
m raw values (no smoothing).

Run:  python3 make_reference_indicators.py > reference_indicators.txt
"""
import math
import random

EPS = 1e-12
NAN = float("nan")
BARS = 300


def make_bars():
    rng = random.Random(20240607)
    o, h, l, c, v = [], [], [], [], []
    prev = 12.00
    for i in range(BARS):
        if 150 <= i < 175:
            # A suspension-like stretch: every price equal, so ranges and deviations are zero.
            price = prev
            o.append(price); h.append(price); l.append(price); c.append(price)
            v.append(0.0 if i % 5 == 0 else float(round(rng.lognormvariate(11, 0.4))))
            continue
        opening = round(prev * (1 + rng.gauss(0, 0.006)), 2)
        if rng.random() < 0.05:
            close = prev  # unchanged close: OBV must leave its total alone
        else:
            close = round(prev * (1 + rng.gauss(0.0004, 0.02)), 2)
        high = round(max(opening, close) * (1 + abs(rng.gauss(0, 0.008))), 2)
        low = round(min(opening, close) * (1 - abs(rng.gauss(0, 0.008))), 2)
        volume = 0.0 if rng.random() < 0.03 else float(round(rng.lognormvariate(13, 0.5)))
        o.append(opening); h.append(high); l.append(low); c.append(close); v.append(volume)
        prev = close
    return o, h, l, c, v


def window(x, n, end):
    """The last n values of x[:end], or None when there are not n of them."""
    if n < 1 or end < n:
        return None
    return x[end - n:end]


def sma(x, n, end):
    w = window(x, n, end)
    return NAN if w is None else sum(w) / n


def wma(x, n, end):
    w = window(x, n, end)
    if w is None:
        return NAN
    return sum((k + 1) * w[k] for k in range(n)) / (n * (n + 1) / 2)


def ema(x, n, end):
    if n < 1 or end < n:
        return NAN
    alpha = 2.0 / (n + 1)
    e = x[0]
    for i in range(1, end):
        e = e * (1 - alpha) + x[i] * alpha
    return e


def ema_series(x, n):
    alpha = 2.0 / (n + 1)
    out = [x[0]]
    for v in x[1:]:
        out.append(out[-1] * (1 - alpha) + v * alpha)
    return out


def macd(x, fast, slow, signal, end):
    if end < 1:
        return None
    xs = x[:end]
    f = ema_series(xs, fast)
    s = ema_series(xs, slow)
    dif = [a - b for a, b in zip(f, s)]
    dea = ema_series(dif, signal)
    return dif[-1], dea[-1], 2 * (dif[-1] - dea[-1])


def rsi(x, n, end):
    if n < 1 or end <= n:
        return NAN
    gains = losses = 0.0
    for i in range(end - n, end):
        d = x[i] - x[i - 1]
        if d > 0:
            gains += d
        elif d < 0:
            losses += -d
    if losses <= EPS:
        return 100.0
    return 100 - 100 / (1 + gains / losses)


def cci(h, l, c, n, end):
    if n < 1 or end < n:
        return NAN
    tp = [(h[i] + l[i] + c[i]) / 3 for i in range(end - n, end)]
    mean = sum(tp) / n
    md = sum(abs(t - mean) for t in tp) / n
    if md <= EPS:
        return NAN
    return (tp[-1] - mean) / (0.015 * md)


def willr(h, l, c, n, end):
    if n < 1 or end < n:
        return NAN
    hh = max(h[end - n:end])
    ll = min(l[end - n:end])
    if abs(hh - ll) <= EPS:
        return NAN
    return (hh - c[end - 1]) / (hh - ll) * -100


def momentum(x, n, end):
    return NAN if n < 1 or end <= n else x[end - 1] - x[end - 1 - n]


def roc_family(x, n, end):
    if n < 1 or end <= n:
        return NAN, NAN, NAN, NAN
    prev = x[end - 1 - n]
    last = x[end - 1]
    if abs(prev) <= EPS:
        return NAN, NAN, NAN, NAN
    return (last - prev) / prev * 100, (last - prev) / prev, last / prev, last / prev * 100


def bop(o, h, l, c, end):
    if end < 1 or abs(h[end - 1] - l[end - 1]) <= EPS:
        return NAN
    return (c[end - 1] - o[end - 1]) / (h[end - 1] - l[end - 1])


def true_range(h, l, c, i):
    if i == 0:
        return h[0] - l[0]
    return max(h[i] - l[i], abs(h[i] - c[i - 1]), abs(l[i] - c[i - 1]))


def atr(h, l, c, n, end):
    if n < 1 or end <= n:
        return NAN
    return sum(true_range(h, l, c, i) for i in range(end - n, end)) / n


def kdj(h, l, c, n, m, end):
    if n < 1 or m < 1 or end < n + m - 1:
        return None
    raws = []
    for i in range(end - m, end):
        hh = max(h[i - n + 1:i + 1])
        ll = min(l[i - n + 1:i + 1])
        raws.append(50.0 if abs(hh - ll) <= EPS else (c[i] - ll) / (hh - ll) * 100)
    return raws[-1], sum(raws) / m


def bollinger(x, n, k_up, k_down, end):
    w = window(x, n, end)
    if w is None:
        return None
    mid = sum(w) / n
    sd = math.sqrt(sum((v - mid) ** 2 for v in w) / n)
    return mid + k_up * sd, mid, mid - k_down * sd


def obv(c, v, end):
    if end < 1:
        return NAN
    total = 0.0
    for i in range(1, end):
        if c[i] > c[i - 1]:
            total += v[i]
        elif c[i] < c[i - 1]:
            total -= v[i]
    return total


def min_index(x, n, end):
    w = window(x, n, end)
    if w is None:
        return -1
    best = min(w)
    return end - n + w.index(best)  # index() finds the earliest


def max_index(x, n, end):
    w = window(x, n, end)
    if w is None:
        return -1
    best = max(w)
    return end - n + w.index(best)


def fmt(value):
    if isinstance(value, int):
        return str(value)
    return "nan" if math.isnan(value) else repr(value)


def main():
    o, h, l, c, v = make_bars()
    print("# Synthetic daily bars (seeded random walk, 2-decimal prices, zero volumes, unchanged closes,")
    print("# a flat stretch at bars 150-174) and indicator answers at the latest bar of prefixes x[:end].")
    print("# Written by make_reference_indicators.py; see its docstring for the conventions.")
    for i in range(BARS):
        print("bar", i, fmt(o[i]), fmt(h[i]), fmt(l[i]), fmt(c[i]), fmt(v[i]))
    ends = list(range(1, 31)) + list(range(40, BARS + 1, 10)) + [155, 165, 175, 176, 180]
    windows = (1, 5, 14, 20)
    for end in sorted(set(ends)):
        def out(name, *values):
            print(name, end, " ".join(fmt(x) for x in values))
        for n in windows:
            w = window(c, n, end)
            out(f"sma/{n}", sma(c, n, end))
            out(f"wma/{n}", wma(c, n, end))
            out(f"ema/{n}", ema(c, n, end))
            out(f"cci/{n}", cci(h, l, c, n, end))
            out(f"willr/{n}", willr(h, l, c, n, end))
            out(f"min/{n}", NAN if w is None else min(w))
            out(f"max/{n}", NAN if w is None else max(w))
            out(f"minindex/{n}", min_index(c, n, end))
            out(f"maxindex/{n}", max_index(c, n, end))
            out(f"midpoint/{n}", NAN if w is None else (max(w) + min(w)) / 2)
            mh = window(h, n, end)
            out(f"midprice/{n}", NAN if mh is None else (max(mh) + min(window(l, n, end))) / 2)
            out(f"sum/{n}", NAN if w is None else sum(w))
        for n in (1, 6, 14):
            out(f"rsi/{n}", rsi(c, n, end))
            out(f"atr/{n}", atr(h, l, c, n, end))
        for n in (1, 10):
            out(f"mom/{n}", momentum(c, n, end))
            out(f"roc/{n}", *roc_family(c, n, end))
        for fast, slow, signal in ((12, 26, 9), (5, 10, 3)):
            r = macd(c, fast, slow, signal, end)
            out(f"macd/{fast}/{slow}/{signal}", *(r if r else (NAN, NAN, NAN)))
        for n, m in ((9, 3), (5, 5), (1, 1)):
            r = kdj(h, l, c, n, m, end)
            out(f"kdj/{n}/{m}", *(r if r else (NAN, NAN)))
        for n, ku, kd in ((20, 2.0, 2.0), (5, 1.5, 2.5)):
            r = bollinger(c, n, ku, kd, end)
            out(f"boll/{n}/{ku}/{kd}", *(r if r else (NAN, NAN, NAN)))
        i = end - 1
        out("bop", bop(o, h, l, c, end))
        out("trange", true_range(h, l, c, i))
        out("obv", obv(c, v, end))
        out("avgprice", (o[i] + h[i] + l[i] + c[i]) / 4)
        out("medprice", (h[i] + l[i]) / 2)
        out("typprice", (h[i] + l[i] + c[i]) / 3)
        out("wclprice", (h[i] + l[i] + 2 * c[i]) / 4)


if __name__ == "__main__":
    main()
