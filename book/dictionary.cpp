// The book compression table: the 128 character groups that the dictionary codes
// 127 to 254 stand for, in code order. Books are encoded with exactly this table.
// Trained by authoring/train_dictionary.py on English prose from Debian packages
// (the sources are listed there); do not edit by hand: every book depends on it.
#include "book/dictionary.h"

namespace {
template <std::size_t N> constexpr DictionaryEntry entry(const char (&s)[N]) {
  static_assert(N >= 2 && N <= 6, "an entry holds 1 to 5 characters");
  DictionaryEntry e{static_cast<std::uint8_t>(N - 1), {}};
  for (std::size_t i = 0; i + 1 < N; ++i) e.chars[i] = static_cast<std::uint8_t>(s[i]);
  return e;
}
} // namespace

const DictionaryEntry Dictionary[DictionaryEntries] = {
    entry(" the "), // 127
    entry("e "),    // 128
    entry("s "),    // 129
    entry("t "),    // 130
    entry(", "),    // 131
    entry("in"),    // 132
    entry("y "),    // 133
    entry(". "),    // 134
    entry("er"),    // 135
    entry("ar"),    // 136
    entry("on"),    // 137
    entry("re"),    // 138
    entry("th"),    // 139
    entry("an"),    // 140
    entry("or"),    // 141
    entry("ed "),   // 142
    entry("en"),    // 143
    entry("at"),    // 144
    entry("is "),   // 145
    entry("st"),    // 146
    entry(" a "),   // 147
    entry("es"),    // 148
    entry("to "),   // 149
    entry("tion"),  // 150
    entry("ic"),    // 151
    entry("er "),   // 152
    entry("ing "),  // 153
    entry("that "), // 154
    entry("the"),   // 155
    entry("pro"),   // 156
    entry("it"),    // 157
    entry("of "),   // 158
    entry("and "),  // 159
    entry("ec"),    // 160
    entry("ou"),    // 161
    entry("es "),   // 162
    entry("d "),    // 163
    entry("is"),    // 164
    entry("with"),  // 165
    entry("ac"),    // 166
    entry("us"),    // 167
    entry("you "),  // 168
    entry("un"),    // 169
    entry("ur"),    // 170
    entry("as"),    // 171
    entry("o "),    // 172
    entry("am"),    // 173
    entry("of"),    // 174
    entry("al"),    // 175
    entry("il"),    // 176
    entry("el"),    // 177
    entry("ch"),    // 178
    entry("an "),   // 179
    entry("le"),    // 180
    entry("ed"),    // 181
    entry("ri"),    // 182
    entry("ow"),    // 183
    entry("om"),    // 184
    entry(": "),    // 185
    entry("se"),    // 186
    entry("ha"),    // 187
    entry("et"),    // 188
    entry("ing"),   // 189
    entry("in "),   // 190
    entry("de"),    // 191
    entry("or "),   // 192
    entry("ig"),    // 193
    entry("wh"),    // 194
    entry("em"),    // 195
    entry(" a"),    // 196
    entry("im"),    // 197
    entry("tr"),    // 198
    entry("ex"),    // 199
    entry("if"),    // 200
    entry("ma"),    // 201
    entry("li"),    // 202
    entry("no"),    // 203
    entry("ent"),   // 204
    entry("en "),   // 205
    entry("ter"),   // 206
    entry("ta"),    // 207
    entry("comp"),  // 208
    entry("op"),    // 209
    entry("si"),    // 210
    entry("to"),    // 211
    entry("ag"),    // 212
    entry("ir"),    // 213
    entry("bl"),    // 214
    entry("tion "), // 215
    entry("ol"),    // 216
    entry("for"),   // 217
    entry("ver"),   // 218
    entry("on "),   // 219
    entry("con"),   // 220
    entry("pl"),    // 221
    entry("al "),   // 222
    entry("all"),   // 223
    entry("The "),  // 224
    entry("bu"),    // 225
    entry("it "),   // 226
    entry("your "), // 227
    entry("ve "),   // 228
    entry("ad"),    // 229
    entry("from"),  // 230
    entry("are "),  // 231
    entry("and"),   // 232
    entry("ul"),    // 233
    entry("os"),    // 234
    entry("ll "),   // 235
    entry("be"),    // 236
    entry("res"),   // 237
    entry("k "),    // 238
    entry("for "),  // 239
    entry("ll"),    // 240
    entry("ch "),   // 241
    entry("od"),    // 242
    entry("be "),   // 243
    entry("wa"),    // 244
    entry("um"),    // 245
    entry("-- "),   // 246
    entry("Th"),    // 247
    entry("su"),    // 248
    entry("gr"),    // 249
    entry("comm"),  // 250
    entry("ent "),  // 251
    entry("ould "), // 252
    entry("will "), // 253
    entry(". -- "), // 254
};
