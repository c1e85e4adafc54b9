// The turn-kind rules, in the order in which they decide.
#include "MDB_TurnKinds.h"

namespace {

// Both ends are included. Angles count 256 to the circle, with 0 ahead, 64 to the right and 192 to
// the left, so a negated range around 128 means close to straight on: !In(a, 33, 223) holds for up
// to 32 steps to either side.
bool In(std::uint32_t a, std::uint32_t lo, std::uint32_t hi) {
    return a >= lo && a <= hi;
}

// The kind before the after-rules.
std::uint8_t Rules(rte_turn_inputs_type const& in, rte_topology_type const& t) {
    std::uint32_t const a = in.angle;
    std::uint8_t const b = rte_base_kind(in.angle);
    std::uint8_t const fi = in.form_in;
    std::uint8_t const fo = in.form_out;
    if (t.hint_straight) return 0;
    if (fi == 4) return fo == 4 ? 0 : RTE_TURN_FERRY_OFF;
    if (fo == 4) return RTE_TURN_FERRY_ON;
    // Form 2 is a roundabout: staying on it is no turn, and the exit side depends on whether
    // right_rndabts counts any.
    if (fi == 2) return fo == 2 ? 0 : t.right_rndabts > 0 ? RTE_TURN_EXIT_LEFT : RTE_TURN_EXIT_RIGHT;
    if (fo == 2) return RTE_TURN_ROUNDABOUT;

    // An angle of 49 or more to either side is settled here, so the rules below see only 0 to 48
    // and 208 to 255.
    if (In(a, 49, 207)) {
        // The U-turn range lies on the right for left-hand traffic and on the left otherwise; 128,
        // straight back, belongs to both.
        if (in.a7_in && in.a7_out && in.same && (in.left_hand ? In(a, 97, 128) : In(a, 128, 159))) return RTE_TURN_U;
        if (in.on_bmap && in.same && t.only_pair && !In(a, 97, 159)) return 0;
        if (in.same && t.only_pair) return In(a, 96, 160) ? b : 0;
        return b;
    }

    bool const nearStraight = t.out_straight || t.out_left || t.out_right;
    if (fi == 3 && fo != 3) {
        if (t.ahead_cnt == 1 && t.adj_cnt >= 3 && !In(a, 33, 223)) return RTE_TURN_RAMP_END;
        if (t.comp_cnt > 0 && t.comp_ramp_n == 0) {
            // All competing links lie to the left, so the way on is to keep right; the next line
            // is the mirror case.
            if (t.comp_cnt == t.left_cnt) return RTE_TURN_KEEP_RIGHT;
            if (t.comp_cnt == t.right_cnt) return RTE_TURN_KEEP_LEFT;
        }
        if (!t.out_straight && t.comp_cnt > 0 && !In(a, 33, 223) && t.comp_cnt == t.comp_ramp_n) {
            if (t.comp_cnt == t.left_cnt) return RTE_TURN_KEEP_RIGHT;
            if (t.comp_cnt == t.right_cnt) return RTE_TURN_KEEP_LEFT;
        }
        // The ramp runs on into the only way ahead, so the plain left and right answers below are
        // passed over and the result is the end of the ramp.
        bool const continues =
            t.only_pair && t.adj_cnt >= 3 && t.straight_found &&
            ((t.straight_adj.adj_class & 0x20) || (in.road_out >= 3 && in.spd_out >= 5 && !In(a, 17, 239)));
        if (!continues) {
            if (In(a, 32, 127)) return RTE_TURN_RIGHT;
            if (In(a, 128, 224)) return RTE_TURN_LEFT;
            if (t.comp_cnt == 0 && (t.adj_cnt < 3 || (t.ahead_cnt > 1 && !In(a, 17, 239)))) return 0;
        }
        return RTE_TURN_RAMP_END;
    }
    if (fi == 3 && fo == 3) {
        // From ramp to ramp with no competing ramp and a straight way out: no turn if little else
        // lies ahead, a side when the competitors are all on the other one and deviate by less
        // than 32, and a fork otherwise.
        if (t.comp_ramp_n == 0 && t.out_straight) {
            if (t.ahead_cnt < 2 || t.all_ramp) return 0;
            if (t.comp_cnt > 0 && t.comp_cnt == t.right_cnt && t.min_dev < 32) return RTE_TURN_KEEP_LEFT;
            if (t.comp_cnt > 0 && t.comp_cnt == t.left_cnt && t.min_dev < 32) return RTE_TURN_KEEP_RIGHT;
            return RTE_TURN_FORK;
        }
        if (t.comp_ramp_n == 0) {
            if (In(a, 1, 16)) return RTE_TURN_BEAR_RIGHT;
            if (a >= 240) return RTE_TURN_BEAR_LEFT;
            return b;
        }
        // Competing ramps decide by side: none on the right means keep right, some on both sides a
        // fork, and some on the right only keep left.
        if (t.right_ramp_n == 0) return RTE_TURN_KEEP_RIGHT;
        if (t.left_ramp_n > 0) return RTE_TURN_FORK;
        return RTE_TURN_KEEP_LEFT;
    }
    if (fo == 3) {
        if (In(a, 32, 224) || t.comp_cnt != t.comp_ramp_n) {
            if (a == 48 || a == 208 || t.ahead_cnt != 1) {
                // The base kind is used for a real angle from a slow or minor road; from road
                // class 3 with speed class 5 upward it is always a ramp.
                return In(a, 33, 223) && (in.road_in < 3 || in.spd_in < 5) ? b : RTE_TURN_RAMP;
            }
            return 0;
        }
        if (t.ahead_cnt == 1) return 0;
        if (t.comp_cnt == 0 && !In(a, 17, 239)) return RTE_TURN_FORK;
        if (t.right_ramp_n == 0 && t.comp_cnt > 0) return RTE_TURN_KEEP_RIGHT;
        if (t.left_ramp_n == 0 && t.comp_cnt > 0) return RTE_TURN_KEEP_LEFT;
        return RTE_TURN_RAMP;
    }

    // Road to road.
    if (t.hint_keep) {
        // Ramps are judged before links in general, and only a clear picture counts: ramps on the
        // right, with none on the left or on the same side, give keep left.
        if (t.right_ramp_n > 0 && t.left_ramp_n == 0 && t.same_ramp_n == 0) return RTE_TURN_KEEP_LEFT;
        if (t.left_ramp_n > 0 && t.right_ramp_n == 0 && t.same_ramp_n == 0) return RTE_TURN_KEEP_RIGHT;
        if (t.right_cnt > 0 && t.left_cnt == 0 && t.same_cnt == 0) return RTE_TURN_KEEP_LEFT;
        if (t.left_cnt > 0 && t.right_cnt == 0 && t.same_cnt == 0) return RTE_TURN_KEEP_RIGHT;
    }
    bool const guided = in.g_in != 0 && in.g_out != 0 && In(a, 17, 239);
    if (t.comp_cnt == t.comp_ramp_n && nearStraight && !In(a, 32, 224)) return 0;
    if (t.out_straight && !t.hint_keep && in.named && !In(a, 33, 223) &&
        !(t.straight_ties > 0 && in.road_out <= t.max_road_cls) && !guided &&
        (in.road_out >= t.max_road_cls + 2 || t.max_road_cls == 0)) {
        return 0;
    }
    if (t.near_road_cls == 0 && !t.hint_keep && t.branch_cnt >= 2 && in.named && in.road_out >= 2 && !In(a, 33, 223)) {
        return 0;
    }
    // The larger class minus the smaller, because the unsigned difference would wrap below zero.
    std::uint32_t const dspd = t.max_spd_cls > in.spd_out ? t.max_spd_cls - in.spd_out : in.spd_out - t.max_spd_cls;
    bool const speeds =
        dspd < 2 || (b == 0 && !in.same && t.min_dev <= 16) || (in.spd_out >= 3 && dspd <= 2 && t.max_spd_cls >= 3);
    bool const keep = !in.same || (in.spd_out > 3 && !(in.g_min_dev & 0x10)) || (in.g_out & 0x10);
    // At least one link on the left is not a ramp and nothing is on the right, so the road bears
    // away from it to the right. The next block is the mirror image.
    if (t.left_ramp_n < t.left_cnt && nearStraight && t.right_cnt == 0 && !In(a, 32, 224) && speeds) {
        if (in.on_bmap) return RTE_TURN_BEAR_RIGHT;
        return keep ? RTE_TURN_KEEP_RIGHT : 0;
    }
    if (t.right_ramp_n < t.right_cnt && nearStraight && t.left_cnt == 0 && !In(a, 32, 224) && speeds) {
        if (in.on_bmap) return RTE_TURN_BEAR_LEFT;
        return keep ? RTE_TURN_KEEP_LEFT : 0;
    }
    if (!t.out_straight) {
        if (!t.straight_found && in.same) return In(a, 33, 223) ? b : 0;
        if (t.straight_found && !in.same && b == 0) {
            if (In(a, 1, 16)) return RTE_TURN_BEAR_RIGHT;
            if (a >= 240) return RTE_TURN_BEAR_LEFT;
        }
        return b;
    }
    if (guided) return b;
    if (in.same && (t.straight_ties == 0 || (t.max_road_cls <= in.road_out && t.max_spd_cls <= in.spd_out)) &&
        !In(a, 48, 208)) {
        return 0;
    }
    // Within 31 steps of straight on there is no turn, unless there are ties for straight on and
    // not all competitors are ramps.
    if (!(t.straight_ties > 0 && t.comp_cnt != t.comp_ramp_n) && !In(a, 32, 224)) return 0;
    if ((t.only_pair && !In(a, 48, 208)) || (in.same && t.only_pair) ||
        (in.prev_kind == 21 && t.only_pair && in.prev_len < 16)) {
        return 0;
    }
    if (t.comp_cnt == 0 && t.left_cnt == 0 && t.right_cnt == 0 && t.same_cnt == 0 && in.g_out != 0 &&
        t.straight_ties == 0) {
        return In(a, 33, 223) ? b : 0;
    }
    return b;
}

}  // namespace

// The limits are the same on both sides: 16 to 31 bears right and 225 to 240 bears left, 32 to 96
// is right and 160 to 224 is left, and 97 to 127 and 129 to 159 are the sharp turns.
std::uint8_t rte_base_kind(std::uint8_t angle) {
    if (angle <= 15 || angle >= 241) return RTE_TURN_NONE;
    if (angle <= 31) return RTE_TURN_BEAR_RIGHT;
    if (angle <= 96) return RTE_TURN_RIGHT;
    if (angle <= 127) return RTE_TURN_SHARP_RIGHT;
    if (angle == 128) return RTE_TURN_U;
    if (angle <= 159) return RTE_TURN_SHARP_LEFT;
    if (angle <= 224) return RTE_TURN_LEFT;
    return RTE_TURN_BEAR_LEFT;
}

// Applies the after-rules to the result of Rules: a marked hint outranks any kind, forks onto a
// ramp are kept or dropped by what came before, and ramps gain flag bits. Callers must therefore
// expect 0x40 and 0x80 on top of the kind.
std::uint8_t rte_choose_turn_kind(rte_turn_inputs_type const& in, rte_topology_type const& t) {
    std::uint8_t kind = Rules(in, t);
    if (t.hint_mark) return RTE_TURN_MARKED;
    if (kind == RTE_TURN_FORK && in.form_out == 3) {
        if (in.prev_kind == RTE_TURN_RAMP_END || in.prev_kind == 0) return RTE_TURN_FORK | 0x40;
        if (in.g_in != 0) return 0;
        return in.first_record || in.prev_len >= 40 ? RTE_TURN_FORK | 0x40 : 0;
    }
    if (kind == RTE_TURN_RAMP) {
        // With other roads on both sides, or on neither, the angle decides the 0x40 flag: above
        // 128 is the left half. Otherwise the side of the remaining links decides.
        bool const mixed =
            (t.right_ramp_n < t.right_cnt && t.left_ramp_n < t.left_cnt) || (t.left_cnt == 0 && t.right_cnt == 0);
        std::uint32_t const a = in.angle;
        if (mixed ? a > 128
                  : (t.right_ramp_n < t.right_cnt || (t.left_cnt == 0 && t.same_cnt == 0 && t.right_cnt > 0))) {
            kind |= 0x40;
        }
        bool const slight = !In(a, 33, 223);
        // Speed class 5, or 4 on a road class of 2 or more, sets the flag for a slight angle; road
        // class 3 with speed class 5 sets it at any angle.
        if (((in.spd_in > 4 || (in.spd_in > 3 && in.road_in > 1)) && slight) || (in.road_in > 2 && in.spd_in > 4)) {
            kind |= 0x80;
        }
    }
    return kind;
}
